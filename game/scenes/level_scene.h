// The level scene "1stScene", assembled from the game's data files.
#pragma once

#include <memory>
#include <string>

namespace qs {

class Scene;
class GameController;
class DisplayTexts;
struct YardData;
struct MachineDimensions;

// What the level scene is built from; read once per process (the files do not change).
struct LevelSceneData {
  std::shared_ptr<const YardData> yard;
  std::shared_ptr<const MachineDimensions> machines;
  std::shared_ptr<const DisplayTexts> texts;
};

// Reads every file; false with a message naming the file and the entry.
bool LoadLevelSceneData(LevelSceneData* out, std::string* error);
// The data of the installed assets, read on first use. A damaged file ends the game with the
// message and exit code 1: a level cannot be built without it.
const LevelSceneData& SharedLevelSceneData();

// Builds the scene and returns its level controller (its Start builds the level).
GameController* BuildLevelScene(Scene& scene, const LevelSceneData& data);
// The scene manager's builder for "1stScene".
void BuildLevelSceneFromAssets(Scene& scene);

}  // namespace qs

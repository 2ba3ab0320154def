// The renderer's CPU side: procedural meshes, textures, materials, camera maths and the
// registry the components keep. No GL needed.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"
#include "engine/render/texture.h"

namespace qs {
namespace {

struct MeshCase {
  const char* name;
  std::function<std::shared_ptr<Mesh>()> make;
  Vec3 min, max;
  bool convex;  // normals must point away from the centre
};

TEST(Meshes, WindingNormalsAndBounds) {
  constexpr float L = 12.19f;
  const MeshCase cases[] = {
      {"box",
       [] {
         return meshes::Box({2.44f, 2.59f, 12.19f});
       },
       {-1.22f, -1.295f, -6.095f},
       {1.22f, 1.295f, 6.095f},
       true},
      {"cylinder",
       [] { return meshes::Cylinder(0.5f, 4.0f, 16); },
       {-0.5f, -2, -0.5f},
       {0.5f, 2, 0.5f},
       true},
      {"wheel",
       [] { return meshes::Wheel(0.75f, 0.6f, 0.45f); },
       {-0.3f, -0.75f, -0.75f},
       {0.3f, 0.75f, 0.75f},
       false},
      {"rope",
       [] { return meshes::Rope(6.0f, 0.05f); },
       {-0.05f, -6, -0.05f},
       {0.05f, 0, 0.05f},
       false},
      {"arrow", [] { return meshes::Arrow(L, 2.0f, 0.4f); }, {-1, -0.2f, 0}, {1, 0.2f, L}, false},
      {"plane", [] { return meshes::Plane(30, 20, 5, 10); }, {-15, 0, -10}, {15, 0, 10}, true},
  };
  for (const MeshCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = c.make();
    ASSERT_FALSE(m->indices.empty());
    ASSERT_EQ(m->indices.size() % 3, 0u);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(m->boundsMin()[k], c.min[k], 1e-3f) << "axis " << k;
      EXPECT_NEAR(m->boundsMax()[k], c.max[k], 1e-3f) << "axis " << k;
    }
    int checked = 0;
    for (size_t i = 0; i < m->indices.size(); i += 3) {
      const Vertex& a = m->vertices[m->indices[i]];
      const Vertex& b = m->vertices[m->indices[i + 1]];
      const Vertex& d = m->vertices[m->indices[i + 2]];
      const Vec3 face = glm::cross(b.position - a.position, d.position - a.position);
      if (glm::length(face) < 1e-7f) continue;  // the centre of a disc
      // The renderer culls by this winding: it must agree with the normals it lights by.
      EXPECT_GT(glm::dot(face, a.normal), 0.0f) << "triangle " << i / 3;
      if (c.convex) {
        const Vec3 centroid = (a.position + b.position + d.position) / 3.0f;
        if (c.min.y != c.max.y)
          EXPECT_GT(glm::dot(glm::normalize(face), centroid - m->boundsCenter()), 0.0f);
        else
          EXPECT_GT(face.y, 0.0f);
      }
      ++checked;
    }
    EXPECT_GT(checked, 0);
  }
}

TEST(Meshes, BoxFacesCanBeLeftOutAndAppendTransforms) {
  auto full = meshes::Box(Vec3(1.0f));
  auto open = meshes::Box(Vec3(1.0f), BoxUv::Whole(), meshes::kBoxNoBottom);
  EXPECT_EQ(full->triangleCount(), 12u);
  ASSERT_EQ(open->triangleCount(), 10u);
  for (const Vertex& v : open->vertices) EXPECT_GT(v.normal.y, -0.5f);

  Mesh merged;
  merged.Append(*full, glm::translate(Mat4(1.0f), Vec3(10, 0, 0)), PackColor({1, 0, 0, 1}));
  EXPECT_NEAR(merged.boundsMin().x, 9.5f, 1e-5f);
  EXPECT_NEAR(merged.boundsMax().x, 10.5f, 1e-5f);
  EXPECT_EQ(UnpackColor(merged.vertices[0].color), Vec4(1, 0, 0, 1));
  const uint64_t v = merged.version();
  merged.Touch();
  EXPECT_GT(merged.version(), v);  // a new GPU copy is due
}

// A wide mesh cut into tiles: every triangle once, whole and unchanged, in the tile that holds
// its centre, so the pieces draw exactly what the whole did.
TEST(Meshes, SplitIntoTilesKeepsEveryTriangleOnceInItsTile) {
  auto plane = meshes::Plane(100, 60, 10, 7);
  plane->vertices[5].color = 0xff00ff00u;  // one odd vertex, to see attributes carried over
  const float tile = 30;
  const auto tiles = meshes::SplitIntoTiles(*plane, tile);
  // x over [-50, 50] and z over [-30, 30]: four columns by two rows of 30 m squares.
  EXPECT_EQ(tiles.size(), 8u);
  auto key = [](const Vertex& a, const Vertex& b, const Vertex& c) {
    std::string k;
    for (const Vertex* v : {&a, &b, &c})
      k += std::to_string(v->position.x) + "," + std::to_string(v->position.z) + "," +
           std::to_string(v->uv.x) + "," + std::to_string(v->uv.y) + "," +
           std::to_string(v->color) + ";";
    return k;
  };
  std::multiset<std::string> whole, pieces;
  for (size_t i = 0; i < plane->indices.size(); i += 3)
    whole.insert(key(plane->vertices[plane->indices[i]], plane->vertices[plane->indices[i + 1]],
                     plane->vertices[plane->indices[i + 2]]));
  for (const auto& t : tiles) {
    ASSERT_FALSE(t->indices.empty());
    const Vec3 first = t->vertices[t->indices[0]].position;
    for (size_t i = 0; i < t->indices.size(); i += 3) {
      const Vertex &a = t->vertices[t->indices[i]], &b = t->vertices[t->indices[i + 1]],
                   &c = t->vertices[t->indices[i + 2]];
      const Vec3 centre = (a.position + b.position + c.position) / 3.0f;
      const Vec3 firstCentre =
          (first + t->vertices[t->indices[1]].position + t->vertices[t->indices[2]].position) /
          3.0f;
      EXPECT_EQ(std::floor(centre.x / tile), std::floor(firstCentre.x / tile));
      EXPECT_EQ(std::floor(centre.z / tile), std::floor(firstCentre.z / tile));
      pieces.insert(key(a, b, c));
    }
    // The bounds are the piece's own, so a view can cull it alone.
    EXPECT_LE(t->boundingRadius(), tile);
  }
  EXPECT_EQ(pieces, whole);
  EXPECT_TRUE(meshes::SplitIntoTiles(*plane, 0).empty());
}

TEST(Textures, ProceduralPatterns) {
  // Every operator's boxes look different.
  const auto& liveries = textures::Liveries();
  ASSERT_GE(liveries.size(), 4u);
  for (size_t i = 0; i < liveries.size(); ++i)
    for (size_t j = i + 1; j < liveries.size(); ++j)
      EXPECT_GT(glm::length(Vec3(liveries[i].body - liveries[j].body)), 0.1f)
          << liveries[i].name << " vs " << liveries[j].name;

  // Corrugation: brightness along a wall goes up and down about 50 times.
  auto t = textures::Container(liveries[0]);
  const int y = int(t->height() * 0.62f);  // a row of the side, below the logo and the text
  int swings = 0;
  float prev = 0;
  for (int x = 20; x < t->width() - 20; ++x) {
    const Vec4 c = t->GetPixel(x, y);
    const float b = c.x + c.y + c.z;
    if (x > 20 && std::fabs(b - prev) > 0.15f) ++swings;
    prev = b;
  }
  EXPECT_GT(swings, 60);
  EXPECT_LT(swings, 400);

  // Asphalt: pale edge lines, dark tarmac between them.
  auto a = textures::Asphalt();
  const Vec4 line = a->GetPixel(13, 40), tarmac = a->GetPixel(100, 40);
  EXPECT_GT(line.x, 0.7f);
  EXPECT_LT(tarmac.x, 0.35f);

  auto w = textures::Water();
  const Vec4 sea = w->GetPixel(10, 10);
  EXPECT_GT(sea.z, sea.x);  // blue, not grey

  EXPECT_THROW(Texture(0, 4), std::invalid_argument);
  EXPECT_THROW(Texture(4, 100000), std::invalid_argument);
}

TEST(Textures, ContainerSheetHoldsEachBoxAtItsCell) {
  const auto& liveries = textures::Liveries();
  const std::vector<textures::ContainerSheet::Box> boxes = {
      {liveries[0], 3}, {liveries[1], 4}, {liveries[2], 5}};
  // Narrow enough that the third box starts a second row.
  const auto sheet = textures::ContainerSheetFor(boxes, 2, 4, 1100);
  const Texture& t = *sheet.texture;
  ASSERT_EQ(sheet.cells.size(), boxes.size());
  EXPECT_LE(t.width(), 1100);
  EXPECT_EQ(t.height(), 2 * (256 + 8));
  using A = textures::ContainerAtlas;
  // Places on the faces, in a lone box's uv: the middle of the side, of the logo, of a door
  // leaf, of the roof; a corner post at the side's edge.
  const Vec2 places[] = {
      {0.3f, 0.62f}, {0.55f, 0.77f}, {0.12f, 0.3f}, {0.9f, 0.25f}, {A::kSide.x + 0.002f, 0.7f}};
  for (size_t i = 0; i < boxes.size(); ++i) {
    const auto lone = textures::Container(boxes[i].livery, boxes[i].seed);
    const Vec4 cell = sheet.cells[i];
    for (const Vec2& uv : places) {
      const int lx = int(uv.x * 1024) & ~1, ly = int(uv.y * 512) & ~1;
      const Vec4 want = (lone->GetPixel(lx, ly) + lone->GetPixel(lx + 1, ly) +
                         lone->GetPixel(lx, ly + 1) + lone->GetPixel(lx + 1, ly + 1)) *
                        0.25f;
      const int sx = int((float(lx / 2) + 0.5f) / 512.0f * cell.x * float(t.width()) +
                         cell.z * float(t.width()));
      const int sy = int((float(ly / 2) + 0.5f) / 256.0f * cell.y * float(t.height()) +
                         cell.w * float(t.height()));
      const Vec4 got = t.GetPixel(sx, sy);
      EXPECT_LT(glm::length(got - want), 0.01f) << "box " << i << " at " << uv.x << ", " << uv.y;
    }
    // The gutter repeats the cell's edge, so mipmaps do not bleed the neighbour in.
    const int x0 = int(cell.z * float(t.width())), y0 = int(cell.w * float(t.height()));
    EXPECT_EQ(t.GetPixel(x0 - 4, y0 + 100), t.GetPixel(x0, y0 + 100));
    EXPECT_EQ(t.GetPixel(x0 + 100, y0 - 1), t.GetPixel(x0 + 100, y0));
  }
  // The logo band of the first livery is in its marking colour, not its body's.
  const auto lone = textures::Container(liveries[0], 3);
  const Vec4 logo = lone->GetPixel(560, 256 + 130), wall = lone->GetPixel(200, 256 + 130);
  EXPECT_GT(logo.y, wall.y + 0.3f);

  EXPECT_THROW(textures::ContainerSheetFor({}, 2), std::invalid_argument);
  EXPECT_THROW(textures::ContainerSheetFor(boxes, 3), std::invalid_argument);
  EXPECT_THROW(textures::ContainerSheetFor(boxes, 2, 4, 300), std::invalid_argument);
}

TEST(Materials, PropertiesByName) {
  Material m("m", {0.2f, 0.4f, 0.6f, 1});
  EXPECT_EQ(m.GetColor("_Color"), Vec4(0.2f, 0.4f, 0.6f, 1));
  EXPECT_EQ(m.GetColor("_Unknown"), Vec4(1.0f));  // never set: white
  EXPECT_FALSE(m.HasProperty("_EmissionColor"));
  m.SetColor("_Color", {1, 1, 0, 1});
  m.SetColor("_EmissionColor", {0.5f, 0, 0, 1});
  EXPECT_EQ(m.color(), Vec4(1, 1, 0, 1));
  EXPECT_TRUE(m.HasProperty("_EmissionColor"));

  EXPECT_EQ(m.GetTextureOffset("_MainTex"), Vec2(0.0f));
  EXPECT_EQ(m.GetTextureScale("_MainTex"), Vec2(1.0f));
  m.SetTextureOffset("_MainTex", {0, 0.32f});
  m.SetTextureOffset("_DetailTex", {0.7f, 0});
  m.SetTextureScale("_MainTex", {4, 2});
  EXPECT_EQ(m.mainTextureOffset(), Vec2(0, 0.32f));
  EXPECT_EQ(m.GetTextureOffset("_DetailTex"), Vec2(0.7f, 0));
  EXPECT_EQ(m.GetTextureScale("_MainTex"), Vec2(4, 2));
  EXPECT_EQ(m.color(), Vec4(1, 1, 0, 1));  // offsets never clobber colours of the same name
  EXPECT_TRUE(m.HasProperty("_MainTex"));
}

TEST(Cameras, ProjectionFollowsTheWorldAxes) {
  Scene scene("cam");
  SceneObject* o = scene.CreateObject("camera");
  auto* cam = o->AddComponent<Camera>();
  o->transform().setPosition({0, 0, -10});
  const Vec2 size(200, 100);
  // Straight ahead lands in the middle; +X lands right, +Y up (the world is left-handed).
  const Vec3 mid = cam->WorldToScreenPoint({0, 0, 0}, size);
  EXPECT_NEAR(mid.x, 100, 1e-3f);
  EXPECT_NEAR(mid.y, 50, 1e-3f);
  EXPECT_NEAR(mid.z, 10, 1e-3f);
  EXPECT_GT(cam->WorldToScreenPoint({1, 0, 0}, size).x, 100);
  EXPECT_GT(cam->WorldToScreenPoint({0, 1, 0}, size).y, 50);
  // Turned to face +X, the old +Z (now to the camera's left) lands left.
  o->transform().setPositionAndRotation({-10, 0, 0}, QuatFromEuler(0, 90, 0));
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, 1}, size).x, 100);

  // A ray through a pixel goes back through the point that was projected there.
  const Vec3 p(3, 2, 5);
  const Vec3 s = cam->WorldToScreenPoint(p, size);
  const Ray r = cam->ScreenPointToRay(Vec2(s), size);
  const Vec3 along = r.origin + r.direction * glm::dot(p - r.origin, r.direction);
  EXPECT_LT(glm::length(along - p), 1e-3f);

  // Orthographic: the size is half the view's height in metres, whatever the distance.
  cam->orthographic = true;
  cam->orthographicSize = 5;
  o->transform().setPositionAndRotation({0, 0, -50}, Quat(1, 0, 0, 0));
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 5, 0}, size).y, 100, 1e-2f);
  o->transform().setPosition({0, 0, -5});
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 5, 0}, size).y, 100, 1e-2f);
}

TEST(RenderRegistry, FollowsEnabledAndActive) {
  Scene scene("reg");
  auto box = meshes::Box(Vec3(1.0f));
  auto mat = std::make_shared<Material>();
  SceneObject* a = scene.CreateObject("a");
  SceneObject* b = scene.CreateObject("b");
  auto* ra = a->AddComponent<MeshRenderer>(box, mat);
  auto* rb = b->AddComponent<MeshRenderer>(box, mat);
  auto* c1 = a->AddComponent<Camera>();
  auto* c2 = b->AddComponent<Camera>();
  scene.StartPending();
  RenderWorld& w = scene.system<RenderWorld>();
  EXPECT_EQ(w.renderers().size(), 2u);

  ra->setEnabled(false);
  ASSERT_EQ(w.renderers().size(), 1u);
  EXPECT_EQ(w.renderers()[0], rb);
  b->SetActive(false);
  EXPECT_TRUE(w.renderers().empty());
  EXPECT_EQ(w.cameras().size(), 1u);
  b->SetActive(true);
  ra->setEnabled(true);
  EXPECT_EQ(w.renderers().size(), 2u);

  c1->depth = 5;
  c2->depth = -1;
  auto order = w.camerasByDepth();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], c2);
  EXPECT_EQ(order[1], c1);

  scene.Destroy(a);
  scene.FlushDestroyed();
  ASSERT_EQ(w.renderers().size(), 1u);
  EXPECT_EQ(w.renderers()[0], rb);
  EXPECT_EQ(w.cameras().size(), 1u);

  // Copies share the material; a renderer's own material leaves the others alone.
  SceneObject* copy = scene.Instantiate(*b);
  scene.StartPending();
  auto* rc = copy->GetComponent<MeshRenderer>();
  EXPECT_EQ(rc->sharedMaterial, rb->sharedMaterial);
  EXPECT_EQ(w.renderers().size(), 2u);
  rc->material()->SetColor("_Color", {1, 0, 0, 1});
  EXPECT_EQ(rb->sharedMaterial->color(), Vec4(1.0f));
  EXPECT_EQ(rc->material(), rc->sharedMaterial.get());  // made once
}

}  // namespace
}  // namespace qs

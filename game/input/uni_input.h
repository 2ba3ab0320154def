// UniInput: the one input layer every control of the game acts through. It merges physical keys,
// on-screen buttons, on-screen thumbs and the gamepad into one set of letter-named virtual keys.
//
// How it works:
// - A virtual key has a held, a pressed and a released flag and an assigned key identifier.
//   Queries name a key by identifier, never by letter: a query walks a fixed list of virtual keys
//   and takes the first whose identifier matches, so when two keys share an identifier the
//   earlier one answers for both. H, J and K start on the identifiers of a, s and d and never
//   answer: those identifiers find A, S and D.
// - Pressed and released flags are one-shot: the first query that sees one clears it. A physical
//   key event is asked first and is seen by every query of its frame.
// - The ten machine keys (A D W S Z X Q E R F) carry a strength, the scale, ramping between 0 and
//   1 at 1.6 units per second whatever the frame rate: a key press starts the rise, a release the
//   fall (keyboard scheme); in the touch scheme ("targeting") each scale follows a target that
//   the thumbs write. Machines move by their own constant x GetTimeScale(k) per frame, which is
//   frame time x 160 x scale.
// - The frame step (FrameStep) runs first in every frame, called by the level controller, before
//   any key query of that frame. It first lets the gamepad write into the same keys (see
//   gamepad_feed.h), then advances the ramps.
//
// All state is process-wide and survives scene loads; the class is never instantiated.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace qs {

// The pointer position handed to the touch cameras.
struct MyTouch {
  float posX = 0.0f, posY = 0.0f;  // screen pixels
  Vec2 position() const { return {posX, posY}; }
};

// Every virtual key, for the setters below (alphabetical; the query walk has its own order).
enum class VirtualKey {
  kA,
  kB,
  kC,
  kD,
  kE,
  kF,
  kG,
  kH,
  kI,
  kJ,
  kK,
  kL,
  kM,
  kN,
  kO,
  kP,
  kQ,
  kR,
  kS,
  kT,
  kU,
  kV,
  kW,
  kX,
  kY,
  kZ,
  kNum0,
  kNum1,
  kNum2,
  kNum3,
  kNum4,
  kNum5,
  kNum6,
  kNum7,
  kNum8,
  kNum9,
  kSpace,
  kReturn,
  kCount
};
// The ten keys with a strength, in the order the ramps run.
enum class ScaledKey { kA, kD, kW, kS, kZ, kX, kQ, kE, kR, kF, kCount };

// The identifier each virtual key starts with: its own letter's code, except H, J and K, which
// start on the codes of a, s and d (so they never answer a query: A, S and D come first).
constexpr int InitialKeycode(VirtualKey k) {
  const int i = int(k);
  if (k == VirtualKey::kH) return 97;
  if (k == VirtualKey::kJ) return 115;
  if (k == VirtualKey::kK) return 100;
  if (i <= int(VirtualKey::kZ)) return 97 + i;
  if (i <= int(VirtualKey::kNum9)) return 256 + (i - int(VirtualKey::kNum0));
  return k == VirtualKey::kSpace ? 32 : 13;
}

class UniInput {
  using VK = VirtualKey;

 public:
  // --- Held flags (nothing in the game sets them; GetKey, CheckKey and GetAxis read them) ---
  static inline bool A{}, B{}, C{}, D{}, E{}, F{}, G{}, H{}, I{}, J{}, K{}, L{}, M{}, N{}, O{}, Q{},
      P{}, R{}, S{}, T{}, U{}, V{}, W{}, X{}, Y{}, Z{};
  static inline bool Num0{}, Num1{}, Num2{}, Num3{}, Num4{}, Num5{}, Num6{}, Num7{}, Num8{}, Num9{},
      Space{}, Return{};
  // --- Pressed flags: set by an on-screen button or the gamepad, cleared by the query that sees
  // them ---
  static inline bool dA{}, dB{}, dC{}, dD{}, dE{}, dF{}, dG{}, dH{}, dI{}, dJ{}, dK{}, dL{}, dM{},
      dN{}, dO{}, dQ{}, dP{}, dR{}, dS{}, dT{}, dU{}, dV{}, dW{}, dX{}, dY{}, dZ{};
  static inline bool dNum0{}, dNum1{}, dNum2{}, dNum3{}, dNum4{}, dNum5{}, dNum6{}, dNum7{},
      dNum8{}, dNum9{}, dSpace{}, dReturn{};
  // --- Released flags: same life as the pressed flags ---
  static inline bool uA{}, uB{}, uC{}, uD{}, uE{}, uF{}, uG{}, uH{}, uI{}, uJ{}, uK{}, uL{}, uM{},
      uN{}, uO{}, uQ{}, uP{}, uR{}, uS{}, uT{}, uU{}, uV{}, uW{}, uX{}, uY{}, uZ{};
  static inline bool uNum0{}, uNum1{}, uNum2{}, uNum3{}, uNum4{}, uNum5{}, uNum6{}, uNum7{},
      uNum8{}, uNum9{}, uSpace{}, uReturn{};

  // --- Emulated horizontal axis (GetAxis("Horizontal")) ---
  static inline float axisScale = 0.0f;
  static inline float axisPolarity = 1.0f;  // -1 or 1
  static inline int horizontalDirection = 0;

  // --- Scale (0 to about 1) and ramp direction (-1 falling, 0 still, 1 rising) of each scaled
  // key ---
  static inline float aScale{};
  static inline int aDirection{};
  static inline float dScale{};
  static inline int dDirection{};
  static inline float wScale{};
  static inline int wDirection{};
  static inline float sScale{};
  static inline int sDirection{};
  static inline float zScale{};
  static inline int zDirection{};
  static inline float xScale{};
  static inline int xDirection{};
  static inline float qScale{};
  static inline int qDirection{};
  static inline float eScale{};
  static inline int eDirection{};
  static inline float rScale{};
  static inline int rDirection{};
  static inline float fScale{};
  static inline int fDirection{};
  // Targets written by the thumbs and the gamepad (0 to 1).
  static inline float aScaleTarget{}, dScaleTarget{}, wScaleTarget{}, sScaleTarget{},
      zScaleTarget{}, xScaleTarget{}, qScaleTarget{}, eScaleTarget{}, rScaleTarget{},
      fScaleTarget{};

  // Frame-rate factor of the current frame: frame time in seconds x 160.
  static inline float timeScale = 0.0f;
  // Touch scheme: the scales follow their targets.
  static inline bool targeting = false;

  // --- Assigned identifiers (the level start reassigns W S A D Z X Q E C V T) ---
  static inline int keycodeA = InitialKeycode(VK::kA), keycodeB = InitialKeycode(VK::kB),
                    keycodeC = InitialKeycode(VK::kC), keycodeD = InitialKeycode(VK::kD),
                    keycodeE = InitialKeycode(VK::kE), keycodeF = InitialKeycode(VK::kF),
                    keycodeG = InitialKeycode(VK::kG), keycodeH = InitialKeycode(VK::kH),
                    keycodeI = InitialKeycode(VK::kI), keycodeJ = InitialKeycode(VK::kJ),
                    keycodeK = InitialKeycode(VK::kK), keycodeL = InitialKeycode(VK::kL),
                    keycodeM = InitialKeycode(VK::kM), keycodeN = InitialKeycode(VK::kN),
                    keycodeO = InitialKeycode(VK::kO), keycodeP = InitialKeycode(VK::kP),
                    keycodeQ = InitialKeycode(VK::kQ), keycodeR = InitialKeycode(VK::kR),
                    keycodeS = InitialKeycode(VK::kS), keycodeT = InitialKeycode(VK::kT),
                    keycodeU = InitialKeycode(VK::kU), keycodeV = InitialKeycode(VK::kV),
                    keycodeW = InitialKeycode(VK::kW), keycodeX = InitialKeycode(VK::kX),
                    keycodeY = InitialKeycode(VK::kY), keycodeZ = InitialKeycode(VK::kZ);
  static inline int keycodeKeypad0 = InitialKeycode(VK::kNum0),
                    keycodeKeypad1 = InitialKeycode(VK::kNum1),
                    keycodeKeypad2 = InitialKeycode(VK::kNum2),
                    keycodeKeypad3 = InitialKeycode(VK::kNum3),
                    keycodeKeypad4 = InitialKeycode(VK::kNum4),
                    keycodeKeypad5 = InitialKeycode(VK::kNum5),
                    keycodeKeypad6 = InitialKeycode(VK::kNum6),
                    keycodeKeypad7 = InitialKeycode(VK::kNum7),
                    keycodeKeypad8 = InitialKeycode(VK::kNum8),
                    keycodeKeypad9 = InitialKeycode(VK::kNum9),
                    keycodeSpace = InitialKeycode(VK::kSpace),
                    keycodeReturn = InitialKeycode(VK::kReturn);

  // Pointer buttons 0 and 1 held, as the frame step saw them.
  static inline bool mouseLeftButton{}, mouseRightButton{};

  // --- The frame step: first thing of every frame, before any key query ---
  static void FrameStep();
  // The same with a given frame time in seconds (FrameStep passes Time::deltaTime()).
  static void FrameStep(float frameTime);

  // --- Key queries, by key identifier ---
  // Physical key k went down this frame, or else the pressed flag of the virtual key found for k
  // (consumed). When true, the key's scale starts rising.
  static bool GetKeyDown(int k);
  // The same for "went up" and the released flag; when true the scale starts falling.
  static bool GetKeyUp(int k);
  // Physical key k held, or else the held flag of the virtual key found for k.
  static bool GetKey(int k);
  // The virtual halves of the three queries above.
  static bool CheckKeyDown(int k);
  static bool CheckKeyUp(int k);
  static bool CheckKey(int k);
  // Starts a ramp (1 rising, -1 falling) of the scaled key found for k.
  static void SetScaleDirection(int k, int direction);
  // t(K): timeScale x the scale of the scaled key found for k; 0 when k names none of them.
  static float GetTimeScale(int k);
  // "Horizontal" and "Vertical", emulated where the platform's own axis reads 0.
  static float GetAxis(std::string_view axis);
  // Touches, falling back to the pointer buttons; the pointer position.
  static int touchCount();
  static MyTouch GetTouch(int index);

  // --- Writers for the on-screen controls ---
  // A button's press and release.
  static void SetPressed(VirtualKey key);
  static void SetReleased(VirtualKey key);
  // A press that no query has seen yet is taken back (the T button on release).
  static void WithdrawPress(VirtualKey key);
  // A thumb's target, and the opposite key's scale zeroed at once.
  static void SetScaleTarget(ScaledKey key, float target);
  static void ZeroScale(ScaledKey key);
  // A scaled key's state by name (the same fields as aScale, aDirection, ...).
  static float scale(ScaledKey key);
  static int direction(ScaledKey key);
  static void SetDirection(ScaledKey key, int direction);
  // The virtual key a query for identifier k finds, if any.
  static std::optional<VirtualKey> FindKey(int k);

  // --- Level flow ---
  // Level start: the control scheme (stored "Targeting" = 1 is the touch scheme) and the eleven
  // assigned keys W S A D Z X Q E C V T: their own letters in the touch scheme, the stored
  // "Keycodes" list in the keyboard scheme (a damaged list is mended and logged, see
  // key_names.h; the stored text is never written).
  static void ApplyStoredControls(int storedTargeting, const std::string& storedKeycodes);
  // Game over and machine reset: the ten scales and ramp directions to 0 (targets stay).
  static void ClearScales();

  // Back to the state of a fresh process, the gamepad feed's included.
  static void ResetForTests();
};

}  // namespace qs

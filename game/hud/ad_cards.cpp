#include "game/hud/ad_cards.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/frame_loop.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/gl.h"
#include "engine/render/gl_overlay.h"
#include "engine/render/render_target.h"
#include "engine/services/ad_service.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/display_texts.h"

namespace qs {

namespace {

// ---- Look ------------------------------------------------------------------------------------
struct CardStyle {
  const char* sponsor;  // the name on the card and in the settings
  Vec4 backdrop, panel, accent, onAccent, text, muted, track, closeFace;
};
// Harbour night: deep blue with a sodium-lamp amber. Quay daylight: white with a harbour teal.
const CardStyle kStyles[2] = {
    {"Harbourline Media",
     {0.04f, 0.07f, 0.13f, 1},
     {0.09f, 0.14f, 0.24f, 1},
     {1.0f, 0.72f, 0.16f, 1},
     {0.10f, 0.07f, 0.02f, 1},
     {0.96f, 0.97f, 1.0f, 1},
     {0.62f, 0.69f, 0.80f, 1},
     {0.18f, 0.24f, 0.36f, 1},
     {1, 1, 1, 0.16f}},
    {"Quaylight Ads",
     {0.90f, 0.94f, 0.95f, 1},
     {1.0f, 1.0f, 1.0f, 1},
     {0.0f, 0.56f, 0.60f, 1},
     {1.0f, 1.0f, 1.0f, 1},
     {0.08f, 0.15f, 0.20f, 1},
     {0.33f, 0.42f, 0.48f, 1},
     {0.80f, 0.86f, 0.88f, 1},
     {0, 0, 0, 0.55f}},
};
constexpr Vec4 kRewardGreen{0.20f, 0.72f, 0.36f, 1};
// The picture keeps at most this many pixels across (a quarter of a 1280-wide frame's).
constexpr int kSnapshotWidth = 640;
constexpr int kTipCount = 4;
constexpr Vec2 kPictureSize{588, 330};
// The countdown pill's place at the top right; it moves left while the close button shows.
constexpr Vec2 kCountdownAt{-36, -26}, kCountdownBesideClose{-112, -26};

const CardStyle& StyleOf(int style) {
  return kStyles[style == 1 ? 1 : 0];
}

// ---- Widgets ---------------------------------------------------------------------------------
UiRect* Rect(Scene& s, SceneObject* parent, const char* name, const Vec2& pos, const Vec2& size,
             const Vec2& anchor = {0.5f, 0.5f}) {
  SceneObject* o = s.CreateObject(name, &parent->transform());
  auto* r = o->AddComponent<UiRect>();
  r->SetAnchors(anchor, anchor);
  r->pivot = anchor;
  r->anchoredPosition = pos;
  r->sizeDelta = size;
  return r;
}

UiRect* Stretch(Scene& s, SceneObject* parent, const char* name) {
  SceneObject* o = s.CreateObject(name, &parent->transform());
  auto* r = o->AddComponent<UiRect>();
  r->Stretch();
  return r;
}

UiImage* Fill(UiRect* r, const Vec4& c, float radius = 0) {
  auto* img = r->gameObject().AddComponent<UiImage>();
  img->color = c;
  if (radius > 0) {
    img->shape = UiImage::Shape::RoundedRectangle;
    img->cornerRadius = radius;
  }
  img->raycastTarget = false;
  return img;
}

UiText* Label(UiRect* r, const std::string& text, float size, const Vec4& c,
              TextAlignH align = TextAlignH::Left, bool wrap = false) {
  auto* t = r->gameObject().AddComponent<UiText>();
  t->text = text;
  t->fontSize = size;
  t->color = c;
  t->alignH = align;
  t->wrap = wrap;
  return t;
}

std::string Format(const std::string& pattern, int n) {
  std::string s = pattern;
  const size_t at = s.find("{0}");
  if (at != std::string::npos) s.replace(at, 3, std::to_string(n));
  return s;
}

// A yard drawn in flat shapes, for the card without a picture of the game: sky, quay, a crane
// and three stacks of boxes.
void DrawnYard(Scene& s, SceneObject* parent) {
  Fill(Stretch(s, parent, "Sky"), {0.55f, 0.74f, 0.90f, 1});
  UiRect* ground = Rect(s, parent, "Quay", {0, 0}, {0, 110}, {0.5f, 0});
  ground->SetAnchors({0, 0}, {1, 0});
  Fill(ground, {0.42f, 0.44f, 0.46f, 1});
  const Vec4 boxes[] = {{0.80f, 0.22f, 0.16f, 1},
                        {0.12f, 0.40f, 0.70f, 1},
                        {0.95f, 0.66f, 0.12f, 1},
                        {0.20f, 0.56f, 0.32f, 1}};
  int n = 0;
  for (int stack = 0; stack < 3; ++stack)
    for (int h = 0; h < 3 - (stack == 1 ? 1 : 0); ++h) {
      const float x = -190.0f + float(stack) * 150.0f, y = 110.0f + float(h) * 44.0f;
      Fill(Rect(s, parent, "Box", {x, y}, {128, 40}, {0.5f, 0}), boxes[size_t(n++ % 4)], 3);
    }
  // A portal crane's two legs and its beam over the stacks.
  for (float x : {170.0f, 250.0f})
    Fill(Rect(s, parent, "Leg", {x, 110}, {12, 190}, {0.5f, 0}), {0.96f, 0.76f, 0.10f, 1});
  Fill(Rect(s, parent, "Beam", {150, 292}, {240, 16}, {0.5f, 0}), {0.96f, 0.76f, 0.10f, 1});
}

// The picture's texture on each overlay: made once, replaced in place from then on.
struct SnapshotTexture {
  Overlay* overlay = nullptr;
  TextureHandle handle = 0;
  int width = 0, height = 0;
};
SnapshotTexture sSnapshot;

}  // namespace

std::string_view AdCardStyleName(int style) {
  return StyleOf(style).sponsor;
}

// ---- The picture -----------------------------------------------------------------------------

void AdSnapshot::Draw(UiDrawContext& ctx, const UiLayout& /*layout*/) {
  if (!wanted_) return;
  wanted_ = false;
  ready_ = true;
  if (!dynamic_cast<GlOverlay*>(&ctx.overlay)) {
    texture_ = 0;
    return;
  }
  const Vec2 screen = ctx.overlay.screenSize();
  const int w = int(screen.x), h = int(screen.y);
  if (w <= 0 || h <= 0) return;
  // A clip flushes the quads queued so far; this canvas draws first, so there are none of the
  // HUD's, and what is read is the 3D view alone.
  ctx.overlay.PushClip({0, 0}, screen);
  ctx.overlay.PopClip();
  GLint fbo = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
  const Image frame = ReadFramebuffer(uint32_t(fbo), w, h);
  const int k = std::max(1, int(std::ceil(float(w) / float(kSnapshotWidth))));
  const int sw = w / k, sh = h / k;
  if (sw <= 0 || sh <= 0) return;
  // Box-filtered down, each output pixel the mean of k x k.
  std::vector<uint8_t> px(size_t(sw) * size_t(sh) * 4);
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x)
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int dy = 0; dy < k; ++dy)
          for (int dx = 0; dx < k; ++dx)
            sum +=
                frame.rgba[(size_t(y * k + dy) * size_t(w) + size_t(x * k + dx)) * 4 + size_t(c)];
        px[(size_t(y) * size_t(sw) + size_t(x)) * 4 + size_t(c)] =
            c == 3 ? 255 : uint8_t(sum / (k * k));
      }
  SnapshotTexture& t = sSnapshot;
  if (t.overlay == &ctx.overlay && t.handle && t.width == sw && t.height == sh) {
    ctx.overlay.UpdateTexture(t.handle, 0, 0, sw, sh, px.data());
  } else {
    if (t.overlay == &ctx.overlay && t.handle) ctx.overlay.DestroyTexture(t.handle);
    t = {&ctx.overlay, ctx.overlay.CreateTexture(sw, sh, px.data()), sw, sh};
  }
  texture_ = t.handle;
  aspect_ = float(sw) / float(sh);
}

// ---- The cards -------------------------------------------------------------------------------

// A view that goes hands its place to the next scene's (see AdService::HandOverView): the
// scenes change after the frame's end, the next scene's cards attach as it starts, and at the
// end of that first frame the old view lets go. The ad on screen thus stays up across "main
// menu" or a restart, and ends only when no scene with cards follows.
namespace {
class ViewSettler : public EngineModule {
 public:
  void OnEndFrame() override { AdService::Get().SettleViews(); }
};
ViewSettler sViewSettler;
}  // namespace

void AdCards::Start() {
  if (!attached_) AdService::Get().AttachView();
  attached_ = true;
}

void AdCards::OnDestroy() {
  if (!attached_) return;
  attached_ = false;
  AdService::Get().HandOverView();
  FrameLoop::AddModule(&sViewSettler);
}

bool AdCards::cardShowing() const {
  return card && card->activeSelf();
}

void AdCards::NextTip() {
  if (tips.empty()) return;
  tip_ = (tip_ + 1) % int(tips.size());
  if (titleText) titleText->text = tips[size_t(tip_)].title;
  if (bodyText) bodyText->text = tips[size_t(tip_)].body;
}

void AdCards::ApplyStyle(int style) {
  const CardStyle& s = StyleOf(style);
  if (backdrop) backdrop->color = s.backdrop;
  if (panel) panel->color = s.panel;
  if (badge) badge->color = s.accent;
  if (badgeLabel) badgeLabel->color = s.onAccent;
  if (sponsorText) {
    sponsorText->text = s.sponsor;
    sponsorText->color = s.muted;
  }
  if (headingText) headingText->color = s.accent;
  if (titleText) titleText->color = s.text;
  if (bodyText) bodyText->color = s.muted;
  if (captionText) captionText->color = s.muted;
  if (countdownFace) countdownFace->color = s.track;
  if (closeFace) closeFace->color = s.closeFace;
  if (countdownText) countdownText->color = s.text;
  if (nextTipFace) nextTipFace->color = s.accent;
  if (nextTipLabel) nextTipLabel->color = s.onAccent;
  if (progressTrack) progressTrack->color = s.track;
  if (progressFill) progressFill->color = s.accent;
}

void AdCards::Open() {
  const AdService& ads = AdService::Get();
  ApplyStyle(ads.settings.style);
  NextTip();
  const bool shot = snapshot && snapshot->texture() != 0;
  if (picture) {
    picture->texture = shot ? snapshot->texture() : 0;
    // The middle of the frame at the window's own shape (a wide phone's picture loses its
    // sides, never its proportions). The pixels were read top row first; the overlay samples
    // v = 0 at the bottom, hence v runs from 1 down to 0.
    const float want = kPictureSize.x / kPictureSize.y;
    const float have = shot ? snapshot->aspect() : want;
    const float u = have > want ? 0.5f * (1.0f - want / have) : 0.0f;
    const float v = have < want ? 0.5f * (1.0f - have / want) : 0.0f;
    picture->uvMin = {u, 1.0f - v};
    picture->uvMax = {1.0f - u, v};
  }
  if (pictureObj) pictureObj->SetActive(shot);
  if (drawnYardObj) drawnYardObj->SetActive(!shot);
  if (card) card->SetActive(true);
}

void AdCards::Update() {
  AdService& ads = AdService::Get();
  ads.Update(Time::unscaledDeltaTime());
  const AdScreen* screen = ads.onScreen();
  if (!screen) {
    if (card && card->activeSelf()) card->SetActive(false);
    opening_ = false;
    return;
  }
  if (!cardShowing()) {
    if (!opening_) {
      opening_ = true;
      waitFrames_ = 0;
      if (snapshot) snapshot->Request();
      return;
    }
    // Without a renderer the picture never comes; the card opens without it.
    if (snapshot && !snapshot->ready() && ++waitFrames_ < 2) return;
    Open();
  }
  const bool rewarded = screen->format == AdFormat::Rewarded;
  const float left = ads.SecondsLeft();
  const float total = rewarded ? ads.settings.rewardAfter : ads.settings.closableAfter;
  const bool canClose = ads.CanClose();
  if (closeButtonObj) closeButtonObj->SetActive(canClose);
  const bool counting = left > 0.0f;
  if (countdownObj) {
    countdownObj->SetActive(counting);
    if (UiRect* r = countdownObj->GetComponent<UiRect>())
      r->anchoredPosition = canClose ? kCountdownBesideClose : kCountdownAt;
  }
  if (countdownText && counting)
    countdownText->text = Format(rewarded ? rewardInText : closeInText, int(std::ceil(left)));
  if (rewardEarnedObj) rewardEarnedObj->SetActive(rewarded && screen->rewardPaid);
  if (progressFill)
    progressFill->fillAmount = total > 0 ? std::clamp(1.0f - left / total, 0.f, 1.f) : 1;
}

void AdCards::RemapRefs(const RefRemapper& m) {
  for (auto* o :
       {&card, &closeButtonObj, &countdownObj, &rewardEarnedObj, &pictureObj, &drawnYardObj})
    m(*o);
  m(snapshot);
  for (auto* i : {&backdrop, &panel, &badge, &picture, &progressFill, &progressTrack, &nextTipFace,
                  &countdownFace, &closeFace})
    m(*i);
  for (auto* t : {&sponsorText, &badgeLabel, &headingText, &titleText, &bodyText, &countdownText,
                  &nextTipLabel, &rewardEarnedLabel, &captionText})
    m(*t);
  m(closeButton);
  m(nextTipButton);
}

AdCards* BuildAdCards(Scene& s, const DisplayTexts& texts, int language) {
  auto T = [&](const std::string& key) {
    const std::string* v = texts.Get(key, language);
    return v ? *v : key;
  };
  // The picture's grabber draws before every other canvas.
  SceneObject* grabCanvas = s.CreateObject("AdSnapshotCanvas");
  grabCanvas->AddComponent<UiCanvas>()->sortOrder = -1000;
  grabCanvas->AddComponent<UiRect>();
  UiRect* grab = Rect(s, grabCanvas, "Grab", {0, 0}, {1, 1});
  auto* snap = grab->gameObject().AddComponent<AdSnapshot>();

  SceneObject* root = s.CreateObject("AdCanvas");
  root->AddComponent<UiCanvas>()->sortOrder = 1000;
  root->AddComponent<UiRect>();
  auto* cards = root->AddComponent<AdCards>();
  cards->snapshot = snap;
  for (int i = 1; i <= kTipCount; ++i)
    cards->tips.push_back(
        {T("adTip" + std::to_string(i) + "Title"), T("adTip" + std::to_string(i) + "Body")});
  cards->closeInText = T("adCloseIn");
  cards->rewardInText = T("adRewardIn");

  const CardStyle& st = kStyles[0];
  UiRect* cardRect = Stretch(s, root, "AdCard");
  SceneObject* card = &cardRect->gameObject();
  cards->card = card;
  cards->backdrop = Fill(cardRect, st.backdrop);
  cards->backdrop->raycastTarget = true;  // the game under the card takes no touches

  // Top bar: badge and sponsor at the left, countdown or close button at the right.
  UiRect* badge = Rect(s, card, "Badge", {36, -30}, {64, 34}, {0, 1});
  cards->badge = Fill(badge, st.accent, 8);
  cards->badgeLabel = Label(Stretch(s, &badge->gameObject(), "Text"), T("adBadge"), 20, st.onAccent,
                            TextAlignH::Center);
  cards->sponsorText =
      Label(Rect(s, card, "Sponsor", {116, -30}, {420, 34}, {0, 1}), st.sponsor, 22, st.muted);

  UiRect* count = Rect(s, card, "Countdown", kCountdownAt, {230, 48}, {1, 1});
  cards->countdownObj = &count->gameObject();
  cards->countdownFace = Fill(count, st.track, 24);
  cards->countdownText =
      Label(Stretch(s, &count->gameObject(), "Text"), "", 22, st.text, TextAlignH::Center);

  UiRect* close = Rect(s, card, "Close", {-36, -22}, {60, 60}, {1, 1});
  cards->closeButtonObj = &close->gameObject();
  UiImage* closeFace = cards->closeFace = Fill(close, st.closeFace);
  closeFace->shape = UiImage::Shape::Circle;
  closeFace->raycastTarget = true;
  for (float turn : {45.0f, -45.0f}) {
    UiRect* bar = Rect(s, &close->gameObject(), "Bar", {0, 0}, {30, 5});
    bar->transform().setLocalEulerAngles({0, 0, turn});
    Fill(bar, {1, 1, 1, 1}, 2);
  }
  cards->closeButton = close->gameObject().AddComponent<UiButton>();
  cards->closeButton->onClick.AddListener([] { AdService::Get().Close(); });

  // The panel: the picture at the left, the tip at the right.
  UiRect* panelRect = Rect(s, card, "Panel", {0, -10}, {1160, 520});
  cards->panel = Fill(panelRect, st.panel, 28);
  SceneObject* panel = &panelRect->gameObject();
  UiRect* frame = Rect(s, panel, "PictureFrame", {-262, 22}, {604, 344});
  Fill(frame, {0, 0, 0, 0.35f}, 14);
  UiRect* window = Rect(s, &frame->gameObject(), "Picture", {0, 0}, kPictureSize);
  cards->pictureObj = &window->gameObject();
  cards->picture = Fill(window, {1, 1, 1, 1});
  UiRect* drawn = Rect(s, &frame->gameObject(), "DrawnYard", {0, 0}, kPictureSize);
  cards->drawnYardObj = &drawn->gameObject();
  DrawnYard(s, &drawn->gameObject());
  cards->captionText = Label(Rect(s, panel, "Caption", {-262, -184}, {588, 40}),
                             T("adPictureCaption"), 20, st.muted, TextAlignH::Center);

  cards->headingText =
      Label(Rect(s, panel, "Heading", {300, 170}, {470, 40}), T("adTipHeading"), 22, st.accent);
  cards->titleText = Label(Rect(s, panel, "Title", {300, 112}, {470, 76}), "", 36, st.text,
                           TextAlignH::Left, true);
  cards->bodyText = Label(Rect(s, panel, "Body", {300, -8}, {470, 160}), "", 24, st.muted,
                          TextAlignH::Left, true);
  UiRect* next = Rect(s, panel, "NextTip", {180, -150}, {230, 70});
  cards->nextTipFace = Fill(next, st.accent, 35);
  cards->nextTipFace->raycastTarget = true;
  cards->nextTipLabel = Label(Stretch(s, &next->gameObject(), "Text"), T("adNextTip"), 26,
                              st.onAccent, TextAlignH::Center);
  cards->nextTipButton = next->gameObject().AddComponent<UiButton>();
  cards->nextTipButton->onClick.AddListener([self = Ref<AdCards>(cards)] {
    AdService::Get().Click();
    if (self) self->NextTip();
  });
  UiRect* earned = Rect(s, panel, "RewardEarned", {420, -150}, {220, 70});
  cards->rewardEarnedObj = &earned->gameObject();
  Fill(earned, kRewardGreen, 35);
  cards->rewardEarnedLabel = Label(Stretch(s, &earned->gameObject(), "Text"), T("adRewardEarned"),
                                   24, {1, 1, 1, 1}, TextAlignH::Center);

  // The time bar along the bottom: to the close button, or to the reward.
  UiRect* track = Rect(s, card, "Progress", {0, 34}, {1160, 10}, {0.5f, 0});
  cards->progressTrack = Fill(track, st.track, 5);
  UiRect* fill = Stretch(s, &track->gameObject(), "Fill");
  cards->progressFill = Fill(fill, st.accent, 5);

  card->SetActive(false);
  earned->gameObject().SetActive(false);
  return cards;
}

}  // namespace qs

/*
 * Follows each finger from press to release and turns it into widget calls. Process dispatches on
 * the touch phase: Begin raycasts and remembers what was hit, moves go to the remembered target
 * without another raycast, and End raycasts again to decide whether the release counts as a click
 * or a choice. The fingers_ map is the state that links these calls.
 */
#include "engine/ui/ui_event_system.h"

#include <set>

#include "engine/ui/ui_dropdown.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_selectable.h"

namespace qs {

UiEventSystem::Hit UiEventSystem::Raycast(const Vec2& screen) const {
  const std::vector<UiCanvas*> canvases = UiCanvas::InDrawOrder(*scene_);
  std::vector<UiDrawItem> items;
  std::vector<UiPopupItem> popups;
  // Canvases and their items come in draw order, so both are walked backwards to meet the topmost
  // first.
  for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
    items.clear();
    popups.clear();
    (*c)->Collect(UiCanvas::screen(), items, popups);
    // An open list lies over its whole canvas: off the list it still takes the touch, to close.
    for (auto p = popups.rbegin(); p != popups.rend(); ++p)
      return {nullptr, p->dropdown, p->dropdown->ItemAt(p->layout, screen)};
    for (auto it = items.rbegin(); it != items.rend(); ++it)
      if (it->graphic->raycastTarget && it->graphic->Hit(it->layout, screen))
        return {it->graphic, nullptr, -1};
  }
  return {};
}

UiSelectable* UiEventSystem::HandlerOf(UiGraphic* g) {
  if (!g) return nullptr;
  for (const Transform* t = &g->transform(); t; t = t->parent()) {
    const SceneObject& o = t->gameObject();
    for (const auto& c : o.components())
      if (auto* s = dynamic_cast<UiSelectable*>(c.get()); s && s->enabled() && !s->destroyPending())
        return s;
    // The canvas object's own components have been tried by now; the search must not climb out of
    // the canvas.
    if (o.GetComponent<UiCanvas>()) break;
  }
  return nullptr;
}

bool UiEventSystem::IsOverUi(const Vec2& screen) const {
  const Hit h = Raycast(screen);
  return h.graphic || h.popup;
}

bool UiEventSystem::IsTouchOverUi(int fingerId) const {
  auto it = fingers_.find(fingerId);
  return it != fingers_.end() && it->second.overUi;
}

void UiEventSystem::Begin(const Touch& t) {
  // A second Began for a finger still being followed cancels the old press first, so its widget
  // gets a PointerUp before the entry is overwritten.
  if (fingers_.count(t.fingerId)) End(t.fingerId, t.position, true);
  const Hit hit = Raycast(t.position);
  Finger f;
  f.position = t.position;
  f.overUi = hit.graphic || hit.popup;
  if (hit.popup) {
    f.popup = hit.popup;
    f.popupItem = hit.popupItem;
    // A press off the list closes it at once and stores no target, so the later release clicks
    // nothing.
    if (hit.popupItem < 0) hit.popup->Hide();
  } else if (UiSelectable* s = HandlerOf(hit.graphic); s && s->interactable) {
    f.target = s;
  }
  // Stored before PointerDown runs, so a handler that asks IsTouchOverUi already gets the right
  // answer.
  fingers_[t.fingerId] = f;
  if (UiSelectable* s = f.target.get()) s->PointerDown({t.fingerId, t.position, {0, 0}});
}

void UiEventSystem::End(int fingerId, const Vec2& position, bool cancelled) {
  auto it = fingers_.find(fingerId);
  if (it == fingers_.end()) return;
  const Finger f = it->second;
  // Work goes on with the copy f: the entry is gone before any callback runs, so handlers see this
  // finger as no longer down.
  fingers_.erase(it);
  const UiPointerEvent e{fingerId, position, position - f.position};
  if (UiSelectable* s = f.target.get()) {
    s->PointerUp(e);
    // A cancelled press still gets its PointerUp above, which lets the widget leave its pressed
    // state, but it can never click.
    if (!cancelled) {
      const Hit hit = Raycast(position);
      if (!hit.popup && HandlerOf(hit.graphic) == s) s->PointerClick(e);
    }
  }
  if (UiDropdown* d = f.popup.get(); d && !cancelled && f.popupItem >= 0) {
    const Hit hit = Raycast(position);
    // Choosing needs press and release on the same option; sliding from row 1 to row 2 chooses
    // neither and leaves the list open.
    if (hit.popup == d && hit.popupItem == f.popupItem) {
      // Hidden before the value is set, so onValueChanged listeners find the list closed.
      d->Hide();
      d->SetValue(f.popupItem);
    }
  }
}

void UiEventSystem::Process(const std::vector<Touch>& touches, const Vec2& screen) {
  UiCanvas::SetScreen(screen);
  Process(touches);
}

void UiEventSystem::Process(const std::vector<Touch>& touches) {
  // An unset gate lets touches through. One that was set but no longer tests true counts as
  // closed, just like an inactive one.
  if (gate.raw() && !(gate && gate->activeInHierarchy())) {
    // Closed: fingers already held let go, new ones are not followed.
    std::vector<std::pair<int, Vec2>> held;
    // Copied first because End erases from fingers_, which would invalidate the iterator of a loop
    // over it.
    for (const auto& [id, f] : fingers_) held.push_back({id, f.position});
    for (const auto& [id, pos] : held) End(id, pos, true);
    return;
  }
  std::set<int> present;
  for (const Touch& t : touches) {
    present.insert(t.fingerId);
    switch (t.phase) {
      case TouchPhase::Began:
        Begin(t);
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary: {
        auto it = fingers_.find(t.fingerId);
        if (it == fingers_.end()) break;
        const Vec2 delta = t.position - it->second.position;
        // Advancing the position on each move makes every delta relative to the previous one,
        // including the delta End computes.
        it->second.position = t.position;
        if (UiSelectable* s = it->second.target.get(); s && delta != Vec2(0, 0))
          s->Drag({t.fingerId, t.position, delta});
        break;
      }
      case TouchPhase::Ended:
        End(t.fingerId, t.position, false);
        break;
      case TouchPhase::Canceled:
        End(t.fingerId, t.position, true);
        break;
    }
  }
  std::vector<std::pair<int, Vec2>> lost;
  for (const auto& [id, f] : fingers_)
    if (!present.count(id)) lost.push_back({id, f.position});
  for (const auto& [id, pos] : lost) End(id, pos, true);
}

}  // namespace qs

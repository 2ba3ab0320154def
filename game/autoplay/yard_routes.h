// Routes through the yard for a wheeled machine, planned on the yard's own data.
//
// The yard is laid on a grid of 1 m cells. Every stack area's footprint, the other machines'
// footprints at their start poses, the train track and the water are blocked, grown by half the
// machine's width plus a margin, so a route that stays on free cells keeps the machine's body
// clear of them. Cells near a blocked one cost more, falling off over a few metres, so routes
// keep to the middle of the lanes and pass close to a stack only where they must (the last
// metres beside the container to lift). An A* search over the cells finds the route; it comes
// back as points about every 3 m, which a pure-pursuit follower takes as its path.
//
// The grid is built once per yard; a route takes a few milliseconds.
#pragma once

#include <vector>

#include "engine/core/math.h"

namespace qs {

struct YardData;

struct RouteTuning {
  float cell = 1.0f;          // metres
  float halfWidth = 1.3f;     // the machine's half width (and a little)
  float hardMargin = 0.4f;    // beyond it, still blocked
  float softRange = 8.0f;     // cells closer than this to a blocked one cost more
  float softWeight = 2.0f;    // extra cost per metre at the edge of the blocked cells
  float insideGrow = 0.5f;    // obstacles grown by this much (and the half cell) mark where
                              // the root cannot be
  float pointSpacing = 3.0f;  // metres between the route's points
  int smoothPasses = 60;      // smoothing of the grid's corners (see Plan)
  float smoothWeight = 0.4f;
};

class YardRoutes {
 public:
  // `skipMachine`: the vehicle index of the machine that drives (its own footprint is not an
  // obstacle).
  YardRoutes(const YardData& yard, int skipMachine, const RouteTuning& tuning = {});

  // A route from `from` to `to` (world XZ as x and y of the vectors). Empty when there is none.
  // Either end may lie on a costly or blocked cell (beside a container): the search starts and
  // ends on the nearest free cell and adds the exact end points.
  std::vector<Vec2> Plan(Vec2 from, Vec2 to) const;

  // Marks an obstacle the machine ran into at `contact` (its body's edge there): the root line
  // keeps its half width and margin away from it on the next plans. Something the yard's data
  // does not show (a crane's leg, a parked machine) is learned this way.
  void BlockContact(Vec2 contact, float radius);

  // Whether a world point is blocked / how far it is from the nearest blocked cell (metres).
  bool Blocked(Vec2 p) const;
  // Whether the machine's root line cannot be there at all: inside an obstacle grown by less
  // than half the machine's width (a point beside a stack is blocked, but not inside).
  bool Inside(Vec2 p) const;
  float Clearance(Vec2 p) const;

  int width() const { return w_; }
  int height() const { return h_; }

 private:
  int Index(Vec2 p) const;
  Vec2 Centre(int i) const;
  void Block(Vec2 centre, Vec2 halfSize, float yawDeg, std::vector<unsigned char>* mask);
  int NearestFree(int from) const;

  RouteTuning t_;
  Vec2 origin_{0.0f};
  int w_ = 0, h_ = 0;
  std::vector<unsigned char> blocked_, inside_;
  std::vector<float> clearance_;
};

}  // namespace qs

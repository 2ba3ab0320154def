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
//
// A grid route knows nothing of headings: it may begin behind a machine that faces the other way
// or turn tighter than the machine can. PlanPose searches poses instead (position and heading, a
// hybrid A*): the machine moves in short arcs it can drive, the body from tail to nose checked
// against the obstacles at every metre, and it may first back up (slowly: first gear only), then
// drive forward. That finds the turn-round a long truck needs: a loop where the lanes are wide,
// backing out and swinging round where they are not. The search is guided by the grid's
// distance to the goal, so it is quick where the plain route is already right.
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
  // The trucks' trailers stand behind their tractors; the yard's data gives their roots (the
  // trailer's middle) but not their size: a skeletal 40 ft trailer's.
  float trailerLength = 12.6f, trailerWidth = 2.5f;
  float trailerMargin = 1.5f;  // the port truck's trailer: blocked this far beyond the half width
  float trailerEndMargin = 6.0f;  // ... and this far beyond its ends (past the tractor's nose)
  float trailerInside = 1.0f;     // ... and the root line kept this far off its sides and ends
};

struct PoseRouteTuning {
  float step = 3.0f;  // metres per arc
  int headings = 36;  // heading bins of the search (10 degrees)
  // ... and its cells, metres. Coarser than a lane's spare width beside a long machine, the
  // first pose into a cell closes it to a sibling a few decimetres better placed: a machine
  // beside a line may find no way along its lane from where it happens to stand.
  float keyCell = 2.0f;
  // Radii of the forward arcs, widest first; the tightest ones are the slow ones.
  float radii[3] = {28.0f, 15.0f, 10.5f};
  float tightCost[3] = {0.05f, 0.2f, 0.8f};  // extra cost per metre on each
  float reverseRadius = 12.0f;
  float reverseCost = 5.0f;  // a metre backwards counts as this many (first gear's pace)
  float switchCost = 25.0f;  // stopping to change direction, in metres
  float maxReverse = 45.0f;  // at most this far back before driving on
  // Standing close beside a stack, the first metres are checked with the body narrowed to what
  // is clear where it stands: it leaves straight along the stack.
  float departure = 20.0f;
  float halfLength = 8.5f;  // the body from the root to its nose and to its tail
  // The machine turns about a point this far ahead of its root (its fixed axles' middle): the
  // arcs are that point's, which moves along the heading; the route's points are the root's.
  float centreAhead = 0.0f;
  float halfWidth = 1.3f;
  float softWeight = 0.15f;  // like RouteTuning's, milder: a machine beside a stack must leave it
  float goalLateral = 0.3f;  // on the goal's line: this far to either side of it
  float goalHeading = 3.0f;  // degrees off it
  float goalBack = 24.0f;    // the line's run back from its end (the search's target)
  // A pose within this of the line (metres across, degrees off, metres back from its end) is
  // tried for a run-in: steering onto it as the follower does, looking runInLook ahead.
  float runInLateral = 14.0f, runInHeading = 50.0f, runInMin = 12.0f, runInMax = 70.0f;
  float runInLook = 10.0f;
  float greed = 2.0f;          // the distance still to go weighs this much more than the way come
  int maxExpansions = 120000;  // about two seconds
};

// A drivable route: route[0..reversePoints] backwards, then forwards to the end.
struct PoseRoute {
  bool ok = false;
  std::vector<Vec2> route;
  std::vector<Vec2> headings;  // the machine's heading at each point
  size_t reversePoints = 0;
  float cost = 0.0f;  // forward metres, with backing up and stops weighted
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

  // From the pose (from, fromFwd) onto the line that ends at `to` running along `toFwd`: the
  // route ends on that line, heading along it, at most goalBack before `to`, and then runs along
  // it to `to`. Not ok when there is none within the search's budget.
  PoseRoute PlanPose(Vec2 from, Vec2 fromFwd, Vec2 to, Vec2 toFwd,
                     const PoseRouteTuning& tuning = {}) const;
  // Whether the machine's body (a root line `halfLength` to each end, `halfWidth` to each side)
  // stands clear of every obstacle (Inside) with its root at `p` facing `fwd`.
  bool BodyClear(Vec2 p, Vec2 fwd, float halfLength, float halfWidth) const;

  // Marks a box lying in the yard that its data does not hold (a loose box, the box to lift):
  // blocked as a stack is, with its costly margin.
  void BlockBox(Vec2 centre, Vec2 halfSize, float yawDeg);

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
  // Metres from every cell to `goal` over cells the root line may be on (not Inside).
  std::vector<float> DistanceTo(const std::vector<int>& goals) const;

  RouteTuning t_;
  Vec2 origin_{0.0f};
  int w_ = 0, h_ = 0;
  std::vector<unsigned char> blocked_, inside_;
  std::vector<float> clearance_;
};

}  // namespace qs

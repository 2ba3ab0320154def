// The yard's blocks drawn as closed hulls: which faces each box keeps, and that no line of
// sight can pass a box unseen through the faces left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/scenes/render_yard.h"

namespace qs {
namespace {

constexpr float kNoHit = std::numeric_limits<float>::infinity();
const Vec3 kHalf = YardMeasures::kContainer40 * 0.5f;

// Which way a mesh's faces look: one bit per axis direction, in BoxUv's face order.
unsigned FacingDirections(const Mesh& m) {
  const Vec3 dirs[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  unsigned out = 0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
               c = m.vertices[m.indices[i + 2]].position;
    const Vec3 n = glm::normalize(glm::cross(b - a, c - a));
    for (int d = 0; d < 6; ++d)
      if (glm::dot(n, dirs[d]) > 0.99f) out |= 1u << d;
  }
  return out;
}

// Whether a box stands at p (within a few centimetres).
bool BoxAt(const std::vector<Vec3>& boxes, const Vec3& p) {
  return std::any_of(boxes.begin(), boxes.end(),
                     [&](const Vec3& o) { return glm::length(o - p) < 0.05f; });
}

// Every box keeps its ends; its roof only with nothing on it; a long side only with no box
// beside it at the same height. Found from where the boxes stand, not from how the builder
// numbers its stacks; drawn whole, every box shows all but its bottom.
TEST(RenderYardTest, BoxesKeepOnlyTheFacesNoNeighbourHides) {
  for (bool hull : {true, false}) {
    SCOPED_TRACE(hull);
    Scene scene("yard");
    RenderYardOptions options;
    options.containers = 900;
    options.dropCoveredFaces = hull;
    const RenderYard yard = BuildRenderYard(scene, options);
    std::vector<Vec3> boxes;
    std::vector<const Mesh*> meshes;
    for (Transform* t : yard.containersRoot->transform().children()) {
      boxes.push_back(t->position());
      meshes.push_back(t->gameObject().GetComponent<MeshRenderer>()->mesh.get());
    }
    ASSERT_EQ(int(boxes.size()), yard.containers);
    int covered = 0, flanked = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      const Vec3 p = boxes[i];
      const bool above = BoxAt(boxes, p + Vec3(0, YardMeasures::kStackUp, 0));
      const bool plusX = BoxAt(boxes, p + Vec3(YardMeasures::kStackAcross, 0, 0));
      const bool minusX = BoxAt(boxes, p - Vec3(YardMeasures::kStackAcross, 0, 0));
      covered += above;
      flanked += plusX && minusX;
      unsigned expected = meshes::kBoxNoBottom;
      if (hull && above) expected &= ~(1u << 2);
      if (hull && plusX) expected &= ~(1u << 0);
      if (hull && minusX) expected &= ~(1u << 1);
      ASSERT_EQ(FacingDirections(*meshes[i]), expected) << p.x << " " << p.y << " " << p.z;
    }
    EXPECT_GT(covered, 0);
    EXPECT_LT(covered, yard.containers);
    EXPECT_GT(flanked, 0);
  }
}

struct Ray {
  Vec3 o, d;
};

// Distance along the ray to where it enters the box around c, or kNoHit.
float EnterBox(const Ray& r, const Vec3& c, const Vec3& half) {
  float t0 = 0.0f, t1 = kNoHit;
  for (int a = 0; a < 3; ++a) {
    if (std::fabs(r.d[a]) < 1e-9f) {
      if (std::fabs(r.o[a] - c[a]) > half[a]) return kNoHit;
      continue;
    }
    float ta = (c[a] - half[a] - r.o[a]) / r.d[a], tb = (c[a] + half[a] - r.o[a]) / r.d[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return kNoHit;
  }
  return t0;
}

// Distance to the nearest triangle of the mesh at c that faces the ray (what a renderer that
// culls back faces draws first), or kNoHit.
float FirstFrontFace(const Ray& r, const Mesh& m, const Vec3& c) {
  float best = kNoHit;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vec3 a = m.vertices[m.indices[i]].position + c,
               b = m.vertices[m.indices[i + 1]].position + c,
               d = m.vertices[m.indices[i + 2]].position + c;
    const Vec3 e1 = b - a, e2 = d - a;
    if (glm::dot(glm::cross(e1, e2), r.d) >= 0.0f) continue;  // faces away
    const Vec3 p = glm::cross(r.d, e2);
    const float det = glm::dot(e1, p);
    const Vec3 s = r.o - a;
    const float u = glm::dot(s, p) / det;
    if (u < 0.0f || u > 1.0f) continue;
    const Vec3 q = glm::cross(s, e1);
    const float v = glm::dot(r.d, q) / det;
    if (v < 0.0f || u + v > 1.0f) continue;
    const float t = glm::dot(e2, q) / det;
    if (t > 0.0f) best = std::min(best, t);
  }
  return best;
}

// A block of four rows and three bays with stacks of every height beside each other, drawn as
// hulls, shot at by rays from everywhere above the ground toward points in and around it,
// many of them aimed into the seams. Each ray must stop on a drawn face no farther than the
// first box it would really meet (else the sky would show through the stack), and where it
// stops on a face that stands in a seam, a box must be within the seam's width.
TEST(RenderYardTest, HullsHideNothingASolidBlockWouldHide) {
  const int heights[4][3] = {{3, 1, 0}, {3, 2, 4}, {1, 4, 2}, {5, 4, 2}};
  constexpr int kRows = 4, kBays = 3;
  struct Placed {
    Vec3 at;
    std::shared_ptr<Mesh> mesh;
  };
  std::vector<Placed> boxes;
  auto height = [&](int row, int bay) { return row < 0 || row >= kRows ? 0 : heights[row][bay]; };
  for (int row = 0; row < kRows; ++row)
    for (int bay = 0; bay < kBays; ++bay)
      for (int tier = 0; tier < heights[row][bay]; ++tier) {
        const StackedBoxShape shape =
            StackedBoxShapeFor(tier, heights[row][bay], height(row + 1, bay), height(row - 1, bay));
        boxes.push_back({Vec3(float(row) * YardMeasures::kStackAcross,
                              kHalf.y + float(tier) * YardMeasures::kStackUp,
                              float(bay) * YardMeasures::kStackAlong),
                         StackedBoxMesh(shape)});
      }
  const Vec3 lo(-kHalf.x, 0, -kHalf.z);
  const Vec3 hi(float(kRows - 1) * YardMeasures::kStackAcross + kHalf.x, 5 * YardMeasures::kStackUp,
                float(kBays - 1) * YardMeasures::kStackAlong + kHalf.z);
  Random::Seed(2024);
  auto uniform = [](float a, float b) { return Random::Range(a, b); };
  int checked = 0, throughSeams = 0;
  for (int i = 0; i < 30000; ++i) {
    // Aim at a point in the block, or at a seam between rows or between tiers.
    Vec3 target(uniform(lo.x, hi.x), uniform(lo.y, hi.y), uniform(lo.z, hi.z));
    if (i % 3 == 1)
      target.x = (float(Random::Range(0, kRows - 1)) + 0.5f) * YardMeasures::kStackAcross +
                 uniform(-0.05f, 0.05f);
    if (i % 3 == 2)
      target.y = float(Random::Range(1, 5)) * YardMeasures::kStackUp + uniform(-0.04f, 0.0f);
    const float azimuth = uniform(0.0f, 2.0f * kPi), elevation = uniform(-0.15f, 1.5f);
    const Vec3 from =
        target + 60.0f * Vec3(std::cos(elevation) * std::cos(azimuth), std::sin(elevation),
                              std::cos(elevation) * std::sin(azimuth));
    if (from.y < 0.5f) continue;  // eyes stay above the ground
    const Ray ray{from, glm::normalize(target - from)};
    const float ground = ray.d.y < 0.0f ? -ray.o.y / ray.d.y : kNoHit;
    float solid = ground, drawn = ground, runnerUp = kNoHit;
    for (const Placed& b : boxes) {
      solid = std::min(solid, EnterBox(ray, b.at, kHalf));
      const float t = FirstFrontFace(ray, *b.mesh, b.at);
      runnerUp = std::min(runnerUp, std::max(t, drawn));
      drawn = std::min(drawn, t);
    }
    if (solid == kNoHit) continue;
    ++checked;
    ASSERT_LE(drawn, solid + 1e-3f) << "ray " << i << " passes a box unseen";
    // Two boxes' faces in one place would flicker as the depth test picks either.
    ASSERT_GT(runnerUp - drawn, 1e-4f) << "ray " << i << " meets two boxes' faces at once";
    if (drawn < solid - 1e-3f) {
      ++throughSeams;
      const Vec3 p = ray.o + ray.d * drawn;
      float nearest = kNoHit;
      for (const Placed& b : boxes) {
        const Vec3 out = glm::max(glm::abs(p - b.at) - kHalf, Vec3(0.0f));
        nearest = std::min(nearest, glm::length(out));
      }
      ASSERT_LT(nearest, 0.095f) << "ray " << i << " stops on a face away from every box";
    }
  }
  EXPECT_GT(checked, 20000);
  EXPECT_GT(throughSeams, 50);  // the seams were really aimed at
}

}  // namespace
}  // namespace qs

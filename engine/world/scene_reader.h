#pragma once
// How a scene file's JSON is read and checked: each object's key against what its reader knows,
// each number against its range, each component off its table. The scene file reads the shipped
// components through it; a test reads a set of its own through it the same way.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iomanip>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/asset_path.h"
#include "engine/scene/build_list.h"
#include "engine/scene/component_schema.h"

namespace eng {

class Registry;

namespace scene_reader {

using json = nlohmann::json;

// A bound as a person writes it: 1000, 0.01, 2147483647, 1e+06.
inline std::string bound(double v) {
  std::ostringstream os;
  os << std::setprecision(10) << v;
  return os.str();
}

// One JSON number checked against its range; the message when it is outside, empty when not.
inline std::string outOfRange(const json& v, const Range* range, bool whole) {
  if (!range) return "the engine gives this number no range yet (its component's table in engine/scene/component_schema.h)";
  const Range& r = *range;
  double d;
  if (whole && v.is_number_unsigned()) d = static_cast<double>(v.get<uint64_t>());
  else if (whole) d = static_cast<double>(v.get<int64_t>());
  else d = v.get<double>();
  double lo = r.min, hi = r.max;
  // Checked as it is kept, a float, against bounds kept the same way: a number too small for a
  // float (1e-39) would be kept as a denormal that divides to infinity, so it counts as nothing.
  if (!whole && std::isfinite(d) && std::abs(d) <= FLT_MAX) {
    float f = static_cast<float>(d);
    d = std::fpclassify(f) == FP_SUBNORMAL ? 0.0 : f;
    lo = static_cast<float>(lo);
    hi = static_cast<float>(hi);
  }
  if (std::isfinite(d) && (r.aboveMin ? d > lo : d >= lo) && d <= hi) return "";
  if (r.aboveMin) return "expected " + std::string(r.what) + " above " + bound(r.min) + ", at most " + bound(r.max);
  return "expected " + std::string(r.what) + " from " + bound(r.min) + " to " + bound(r.max);
}

// Reads one JSON object, checking types, ranges and that every key is known.
class Reader {
 public:
  Reader(const std::string& file, const std::string& root, const json& j, std::string ptr)
      : file_(file), root_(root), j_(j), ptr_(std::move(ptr)) {
    if (!j_.is_object()) fail("", "expected an object");
  }

  [[noreturn]] void fail(const std::string& key, const std::string& msg) const {
    throw SceneError(file_, key.empty() ? ptr_ : ptr_ + "/" + key, msg);
  }
  template <class Known>
  void allow(Known&& known) const {
    for (auto& [k, v] : j_.items())
      if (!known(std::string_view(k))) fail(k, "unknown field");
  }
  void allow(std::initializer_list<std::string_view> keys) const {
    allow([&](std::string_view k) { return std::find(keys.begin(), keys.end(), k) != keys.end(); });
  }
  bool has(const std::string& key) const { return j_.contains(key); }
  const json& at(const std::string& key) const { return j_.at(key); }
  std::string child(const std::string& key) const { return ptr_ + "/" + key; }

  float num(const std::string& key, float def, const Range* range) const {
    if (!has(key)) return def;
    if (!at(key).is_number()) fail(key, "expected a number");
    if (auto why = outOfRange(at(key), range, false); !why.empty()) fail(key, why);
    return at(key).get<float>();
  }
  int integer(const std::string& key, int def, const Range* range) const {
    if (!has(key)) return def;
    if (!at(key).is_number_integer()) fail(key, "expected a whole number");
    if (auto why = outOfRange(at(key), range, true); !why.empty()) fail(key, why);
    return static_cast<int>(at(key).get<int64_t>());
  }
  bool boolean(const std::string& key, bool def) const {
    if (!has(key)) return def;
    if (!at(key).is_boolean()) fail(key, "expected true or false");
    return at(key).get<bool>();
  }
  std::string str(const std::string& key, const std::string& def) const {
    if (!has(key)) return def;
    if (!at(key).is_string()) fail(key, "expected a string");
    return at(key).get<std::string>();
  }
  std::string asset(const std::string& key, const std::string& def, bool required) const {
    if (!has(key)) {
      if (required) fail(key, "missing");
      return def;
    }
    std::string p = str(key, def), why;
    if (!checkAssetPath(root_, p, why)) fail(key, why);
    return p;
  }
  std::vector<float> floats(const std::string& key, size_t minN, size_t maxN, const Range* range) const {
    const json& a = at(key);
    if (!a.is_array() || a.size() < minN || a.size() > maxN) fail(key, "expected an array of " + count(minN, maxN) + " numbers");
    std::vector<float> out;
    for (size_t i = 0; i < a.size(); ++i) {
      if (!a[i].is_number()) fail(key, "expected an array of " + count(minN, maxN) + " numbers");
      if (auto why = outOfRange(a[i], range, false); !why.empty()) fail(key + "/" + std::to_string(i), why);
      out.push_back(a[i].get<float>());
    }
    return out;
  }
  Vec2 vec2(const std::string& key, Vec2 def, const Range* range) const {
    if (!has(key)) return def;
    auto f = floats(key, 2, 2, range);
    return {f[0], f[1]};
  }
  Vec3 vec3(const std::string& key, Vec3 def, const Range* range) const {
    if (!has(key)) return def;
    auto f = floats(key, 2, 3, range);
    return {f[0], f[1], f.size() > 2 ? f[2] : def.z};
  }
  Color color(const std::string& key, Color def, const Range* range) const {
    if (!has(key)) return def;
    auto f = floats(key, 3, 4, range);
    return {f[0], f[1], f[2], f.size() > 3 ? f[3] : 1.0f};
  }

  // The fields of C its table keeps, in the table's order, starting from C's defaults; a field
  // the table leaves to the component's own reader goes to own(key) at its place in the order.
  template <class C, class Own>
  C component(Own&& own, C out = {}) const {
    static_assert(everyNumberHasARange<C>(), "a number of this component's table has no range");
    allow([](std::string_view k) { return rangeOrNull<C>(k).first; });
    for (const FieldSchema<C>& f : ComponentSchema<C>::fields) {
      const std::string key(f.key);
      const Range* range = f.range.given() ? &f.range : nullptr;
      std::visit(
          [&](auto member) {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, std::monostate>) own(f.key, out);
            else {
              auto& v = out.*member;
              using V = std::decay_t<decltype(v)>;
              if constexpr (std::is_same_v<V, float>) v = num(key, v, range);
              else if constexpr (std::is_same_v<V, int>) v = integer(key, v, range);
              else if constexpr (std::is_same_v<V, bool>) v = boolean(key, v);
              else if constexpr (std::is_same_v<V, Vec2>) v = vec2(key, v, range);
              else if constexpr (std::is_same_v<V, Vec3>) v = vec3(key, v, range);
              else if constexpr (std::is_same_v<V, Color>) v = color(key, v, range);
              else if (f.flags & kNoneOrAsset) v = has(key) && str(key, "").empty() ? "" : asset(key, v, false);
              else if (f.flags & kAsset) v = asset(key, v, (f.flags & kRequired) != 0);
              else v = str(key, v);
            }
          },
          f.member);
    }
    return out;
  }
  template <class C>
  C component() const {
    return component<C>([](std::string_view, C&) {});
  }

 private:
  // Whether C's table names the key, and its range.
  template <class C>
  static std::pair<bool, const Range*> rangeOrNull(std::string_view key) {
    for (const auto& f : ComponentSchema<C>::fields)
      if (f.key == key) return {true, f.range.given() ? &f.range : nullptr};
    return {false, nullptr};
  }
  static std::string count(size_t a, size_t b) { return a == b ? std::to_string(a) : std::to_string(a) + " or " + std::to_string(b); }
  const std::string& file_;
  const std::string& root_;
  const json& j_;
  std::string ptr_;
};

struct Ctx {
  const std::string& file;
  const Registry& registry;
  const std::string& root;
  mutable int colliders2D = 0, moving2D = 0, colliders3D = 0, bodies3D = 0;
  mutable long long liveParticles = 0;
  mutable double particleArea = 0;
  Reader reader(const json& j, const std::string& ptr) const { return Reader(file, root, j, ptr); }
};

// How a component is read: off its table alone, unless the component has a reader of its own
// (a specialisation of this, for fields its table leaves to it and checks across fields). A
// table that leaves a field to a reader it does not have does not compile.
template <class C>
struct ComponentReader {
  template <class Set>
  static C read(const Ctx&, const Reader& r, const std::string&, const Set&) {
    static_assert(everyFieldKept<C>(), "this component's table leaves a field to a reader it does not have");
    return r.component<C>();
  }
};

// The components of one object, each read in its set's order: a key the set does not list is
// refused, and every key it lists is read by its component's reader.
template <class Set>
void readComponents(const Ctx& c, const Reader& cr, const std::string& cp, Set& set) {
  cr.allow([&set](std::string_view k) {
    bool known = false;
    set.each([&](const auto& holder) {
      known |= ComponentSchema<typename std::decay_t<decltype(holder)>::value_type>::key == k;
    });
    return known;
  });
  set.each([&](auto& holder) {
    using C = typename std::decay_t<decltype(holder)>::value_type;
    const std::string key(ComponentSchema<C>::key);
    if (!cr.has(key)) return;
    holder = ComponentReader<C>::read(c, c.reader(cr.at(key), cp + "/" + key), cp + "/" + key, std::as_const(set));
  });
}

}  // namespace scene_reader
}  // namespace eng

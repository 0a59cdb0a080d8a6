/*
 * Turns the JSON build list into maps of scene files, stopping at the first problem so that no
 * half-filled list gets out. load reads the file within a size limit and gives its text to parse,
 * which runs the throwing reader and turns a SceneError into a failed Result. The reader takes
 * "scenes", then "named", then "next", because "next" is resolved through the names already
 * stored.
 */
#include "engine/scene/build_list.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/files.h"
#include "engine/scene/asset_path.h"

namespace eng {

Result<BuildList> BuildList::load(const std::string& root, const std::string& file) {
  std::string text, why;
  // The SceneError here is built for its wording alone and not thrown, so read failures look like
  // the reader's own.
  if (!readRegularFile(root + "/" + file, kMaxBuildListBytes, "a build list", text, why))
    return Result<BuildList>::failed(SceneError(file, "", "cannot read the build list: " + why).what());
  return parse(root, file, text);
}

namespace {

BuildList readBuildList(const std::string& root, const std::string& file, const std::string& text) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {  // syntax errors, and numbers too large for a double
    throw SceneError(file, "", std::string("not valid JSON: ") + e.what());
  }
  BuildList list;
  // As in scene files, a key nothing reads is an error rather than a silent no-op.
  auto onlyKnown = [&](const nlohmann::json& o, const std::string& at, std::initializer_list<const char*> keys) {
    // With at "/scenes/2" and a stray key "fil", the error points to "/scenes/2/fil".
    for (auto it = o.begin(); it != o.end(); ++it) {
      const std::string& key = it.key();
      if (std::find_if(keys.begin(), keys.end(), [&](const char* a) { return key == a; }) == keys.end())
        throw SceneError(file, at + "/" + key, "unknown field");
    }
  };
  // The order matters: contains comes before [], which would add a null entry for a key that is
  // absent.
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
    throw SceneError(file, "/scenes", "expected an array of {index, file}");
  onlyKnown(j, "", {"scenes", "named", "next"});
  std::string why;
  for (size_t i = 0; i < j["scenes"].size(); ++i) {
    auto& e = j["scenes"][i];
    std::string at = "/scenes/" + std::to_string(i);
    if (!e.is_object() || !e.contains("index") || !e["index"].is_number_integer())
      throw SceneError(file, at + "/index", "expected a whole number");
    onlyKnown(e, at, {"index", "file"});
    // Compared at full width before the cast to int below, which could turn 4294967296 into 0. The
    // parser keeps non-negative integers as unsigned, so a huge one is not misread as negative.
    if (e["index"].is_number_unsigned() ? e["index"].get<uint64_t>() > uint64_t(BuildList::kMaxBuildIndex)
                                        : e["index"].get<int64_t>() < 0 || e["index"].get<int64_t>() > BuildList::kMaxBuildIndex)
      throw SceneError(file, at + "/index", "expected a number from 0 to " + std::to_string(BuildList::kMaxBuildIndex));
    if (!e.contains("file") || !e["file"].is_string()) throw SceneError(file, at + "/file", "expected a string");
    int index = static_cast<int>(e["index"].get<int64_t>());
    std::string f = e["file"].get<std::string>();
    if (!checkAssetPath(root, f, why)) throw SceneError(file, at + "/file", why);
    // emplace keeps the first entry and reports false when the index is taken, so a duplicate is
    // an error and not an overwrite.
    if (!list.byIndex.emplace(index, f).second)
      throw SceneError(file, at + "/index", "duplicate build index " + std::to_string(index));
  }
  if (j.contains("named")) {
    if (!j["named"].is_object()) throw SceneError(file, "/named", "expected an object of name: file");
    // all_of holds for an empty string, so the digit test below excludes that first: "12" is
    // refused, "12b" passes.
    for (auto& [name, f] : j["named"].items()) {
      if (!f.is_string()) throw SceneError(file, "/named/" + name, "expected a string");
      // --scene reads digits as a build index, so such a name could never be reached.
      if (!name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char ch) { return ch >= '0' && ch <= '9'; }))
        throw SceneError(file, "/named/" + name, "a scene name may not be all digits (it would read as a build index)");
      if (!checkAssetPath(root, f.get<std::string>(), why)) throw SceneError(file, "/named/" + name, why);
      list.named[name] = f.get<std::string>();
    }
  }
  if (j.contains("next")) {
    if (!j["next"].is_object()) throw SceneError(file, "/next", "expected an object of name: [names]");
    // Gives the scene file behind a name; at is the place blamed when "named" lacks it.
    auto fileOf = [&](const std::string& name, const std::string& at) {
      auto it = list.named.find(name);
      if (it == list.named.end()) throw SceneError(file, at, "no scene named \"" + name + "\" in \"named\"");
      return it->second;
    };
    for (auto& [name, after] : j["next"].items()) {
      std::string at = "/next/" + name;
      std::string from = fileOf(name, at);
      if (!after.is_array()) throw SceneError(file, at, "expected an array of scene names");
      // Keyed by file, not name: two names for one file add to the same list, and an empty array
      // still leaves an entry.
      std::vector<std::string>& to = list.next[from];
      for (size_t i = 0; i < after.size(); ++i) {
        if (!after[i].is_string()) throw SceneError(file, at + "/" + std::to_string(i), "expected a scene name");
        to.push_back(fileOf(after[i].get<std::string>(), at + "/" + std::to_string(i)));
      }
    }
  }
  return list;
}

}  // namespace

Result<BuildList> BuildList::parse(const std::string& root, const std::string& file, const std::string& text) {
  // Only SceneError is caught, so the reader must check a value's type before each get; the JSON
  // library's own type exception would pass straight through.
  try {
    return readBuildList(root, file, text);
  } catch (const SceneError& e) {
    return Result<BuildList>::failed(e.what());
  }
}

}  // namespace eng

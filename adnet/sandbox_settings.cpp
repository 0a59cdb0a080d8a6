/*
 * Turns the text of a JSON ad settings file into SandboxSettings, starting from the struct's
 * defaults and overwriting the fields that are present. loadSettings reads the file with a size
 * limit and hands its text to parseSettings, which runs readSettings and converts a SettingsError
 * into a failed Result. The helpers pass the JSON pointer of the current place along with the
 * value, so the first problem found ends the reading and names where it is. Unknown field names
 * are errors too, which keeps a misspelt setting from silently leaving its default in force.
 */
#include "adnet/sandbox_settings.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "engine/core/files.h"
#include "engine/core/utf8.h"
#include "engine/scene/asset_path.h"

namespace adnet {

namespace {

using json = nlohmann::json;

// "file: /json/pointer: what is wrong", thrown inside the reader only.
struct SettingsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Holds references, so the file name and the asset root must outlive the Reader; in readSettings
// both are parameters of the same call.
struct Reader {
  const std::string& file;
  const std::string& root;

  [[noreturn]] void fail(const std::string& at, const std::string& why) const {
    throw SettingsError(file + ": " + (at.empty() ? "/" : at) + ": " + why);
  }
  // Returns the value it was given, so a caller can check an object and bind it in one step. Some
  // callers want just the check and ignore the result.
  const json& object(const json& j, const std::string& at, std::initializer_list<const char*> allowed) const {
    if (!j.is_object()) fail(at, "expected an object");
    std::set<std::string> ok(allowed.begin(), allowed.end());
    for (auto& [k, v] : j.items())
      if (!ok.count(k)) fail(at + "/" + k, "unknown field");
    return j;
  }
  // Every number is checked against its row of kNumberRanges.
  double number(const json& j, const std::string& at, const char* key, double def) const {
    // The default comes back unchecked; the range applies to values found in the file.
    if (!j.contains(key)) return def;
    // The key serves as both the JSON field name and the row name in kNumberRanges. A new numeric
    // field therefore needs a row there, or numberRange throws as soon as a file uses the field.
    const NumberRange& range = numberRange(key);
    double lo = range.lo, hi = range.hi;
    const json& v = j.at(key);
    std::string where = at + "/" + key;
    if (!v.is_number()) fail(where, "expected a number");
    double d = v.get<double>();
    // Both bounds are allowed values. A NaN would pass the two comparisons, hence the separate
    // finite test.
    if (!std::isfinite(d) || d < lo || d > hi) {
      std::ostringstream os;
      os << "expected a number from " << lo << " to " << hi;
      fail(where, os.str());
    }
    return d;
  }
  // Every text of the settings is drawn or logged somewhere: bounded, and valid UTF-8.
  std::string text(const json& j, const std::string& at, const char* key, const std::string& def,
                   size_t maxChars = kMaxSettingsText) const {
    if (!j.contains(key)) return def;
    if (!j.at(key).is_string()) fail(at + "/" + key, "expected a string");
    std::string s = j.at(key).get<std::string>();
    if (!eng::isValidUtf8(s)) fail(at + "/" + key, "not valid UTF-8");
    size_t chars = 0;
    // Counts the bytes that do not continue a character, those not of the form 10xxxxxx. For the
    // two bytes C3 A9 the first counts and the second does not, giving one character. The count
    // relies on the UTF-8 check above.
    for (unsigned char c : s) chars += (c & 0xC0) != 0x80;
    if (chars > maxChars)
      fail(at + "/" + key, "at most " + std::to_string(maxChars) + " characters, this text has " + std::to_string(chars));
    return s;
  }
  std::string asset(const json& j, const std::string& at, const char* key) const {
    // An absent field goes on to checkAssetPath as an empty path, so that function decides whether
    // leaving it out is acceptable.
    std::string p = text(j, at, key, "");
    std::string why;
    if (!eng::checkAssetPath(root, p, why)) fail(at + "/" + key, why);
    return p;
  }
};

// The struct passed in supplies the defaults and receives the result, so its previous values
// survive for absent keys. Full-screen settings come through here as well, by their LoadSettings
// base.
void readLoad(const Reader& r, const json& j, const std::string& at, LoadSettings& s) {
  s.fill = r.number(j, at, "fill", s.fill);
  s.latency = r.number(j, at, "latency", s.latency);
  s.failure = r.text(j, at, "failure", s.failure);
}

void readShow(const Reader& r, const json& j, const std::string& at, ShowSettings& s, bool skippable) {
  s.length = r.number(j, at, "length", s.length);
  s.after = r.number(j, at, "after", s.after);
  // The current outcome is spelled as its JSON word to act as the default, and then passes the
  // same test as a word from the file. A skippable format whose struct starts at Close would thus
  // be refused even when the file leaves the outcome out.
  std::string o = r.text(j, at, "outcome", s.outcome == Outcome::Close ? "close" : s.outcome == Outcome::Skip ? "skip" : "watch");
  if (o == "close" && !skippable) s.outcome = Outcome::Close;
  else if (o == "skip" && skippable) s.outcome = Outcome::Skip;
  else if (o == "watch") s.outcome = Outcome::Watch;
  else r.fail(at + "/outcome", skippable ? "expected \"skip\" or \"watch\"" : "expected \"close\" or \"watch\"");
}

void readFullScreen(const Reader& r, const json& j, const std::string& at, FullScreenSettings& s, bool skippable,
                    std::initializer_list<const char*> extra = {}) {
  // The accepted names are gathered at run time, and a vector cannot be passed as the
  // initializer_list that Reader::object takes, so the object and field checks are repeated here.
  std::vector<const char*> keys{"fill", "latency", "failure", "length", "outcome", "after"};
  keys.insert(keys.end(), extra.begin(), extra.end());
  if (!j.is_object()) r.fail(at, "expected an object");
  for (auto& item : j.items()) {
    const std::string& k = item.key();
    if (std::find_if(keys.begin(), keys.end(), [&](const char* x) { return k == x; }) == keys.end())
      r.fail(at + "/" + k, "unknown field");
  }
  readLoad(r, j, at, s);
  readShow(r, j, at, s, skippable);
}

}  // namespace

// Compares the text of the names, not their addresses. The returned reference points into the
// constant table and stays valid for the whole run.
const NumberRange& numberRange(const char* field) {
  for (const NumberRange& r : kNumberRanges)
    if (std::string_view(r.field) == field) return r;
  // A missing row is a mistake in the program, not in the file: this is no SettingsError, so it
  // passes through the catch in parseSettings.
  throw std::logic_error(std::string("no range for the ad setting ") + field);
}

namespace {

SandboxSettings readSettings(const std::string& file, const std::string& text, const std::string& assetRoot) {
  json j;
  try {
    // Parse errors are rethrown as SettingsError, the one type that parseSettings turns into a
    // failed Result.
    j = json::parse(text);
  } catch (const json::exception& e) {
    throw SettingsError(file + ": /: not valid JSON: " + e.what());
  }
  Reader r{file, assetRoot};
  SandboxSettings s;
  // Both networks are optional: the text {} gives the defaults throughout.
  r.object(j, "", {"networkA", "networkB"});
  if (j.contains("networkA")) {
    const json& a = r.object(j.at("networkA"), "/networkA",
                             {"initLatency", "fullScreenInterval", "banner", "interstitial", "rewarded", "rewardedInterstitial", "reward", "paid", "native"});
    s.a.initLatency = r.number(a, "/networkA", "initLatency", s.a.initLatency);
    s.a.fullScreenInterval = r.number(a, "/networkA", "fullScreenInterval", s.a.fullScreenInterval);
    if (a.contains("banner")) {
      r.object(a.at("banner"), "/networkA/banner", {"fill", "latency", "failure"});
      readLoad(r, a.at("banner"), "/networkA/banner", s.a.banner);
    }
    // The last argument says whether the format can be skipped. Network A's formats pass false and
    // accept "close" or "watch"; network B's placements pass true and accept "skip" or "watch".
    if (a.contains("interstitial")) readFullScreen(r, a.at("interstitial"), "/networkA/interstitial", s.a.interstitial, false);
    if (a.contains("rewarded")) readFullScreen(r, a.at("rewarded"), "/networkA/rewarded", s.a.rewarded, false);
    if (a.contains("rewardedInterstitial"))
      readFullScreen(r, a.at("rewardedInterstitial"), "/networkA/rewardedInterstitial", s.a.rewardedInterstitial, false);
    if (a.contains("reward")) {
      const json& w = r.object(a.at("reward"), "/networkA/reward", {"type", "amount"});
      s.a.reward.type = r.text(w, "/networkA/reward", "type", s.a.reward.type);
      s.a.reward.amount = r.number(w, "/networkA/reward", "amount", s.a.reward.amount);
    }
    if (a.contains("paid")) {
      const json& p = r.object(a.at("paid"), "/networkA/paid", {"micros", "currency"});
      // The cast drops any fraction, so 12000.7 becomes 12000. The upper limit of 1e12 is far
      // below the point where a double loses whole numbers, so the detour through double costs no
      // precision.
      s.a.paid.valueMicros = static_cast<int64_t>(r.number(p, "/networkA/paid", "micros", double(s.a.paid.valueMicros)));
      s.a.paid.currencyCode = r.text(p, "/networkA/paid", "currency", s.a.paid.currencyCode);
    }
    if (a.contains("native")) {
      const json& n = r.object(a.at("native"), "/networkA/native", {"fill", "latency", "failure", "creatives"});
      readLoad(r, n, "/networkA/native", s.a.native);
      if (n.contains("creatives")) {
        const json& list = n.at("creatives");
        if (!list.is_array()) r.fail("/networkA/native/creatives", "expected an array");
        for (size_t i = 0; i < list.size(); ++i) {
          std::string at = "/networkA/native/creatives/" + std::to_string(i);
          const json& c = r.object(list[i], at, {"headline", "advertiser", "callToAction", "icon", "adChoices", "images"});
          NativeCreative nc;
          nc.headline = r.text(c, at, "headline", "", kMaxHeadline);
          nc.advertiser = r.text(c, at, "advertiser", "", kMaxAdvertiser);
          nc.callToAction = r.text(c, at, "callToAction", "", kMaxCallToAction);
          nc.icon = r.asset(c, at, "icon");
          nc.adChoices = r.asset(c, at, "adChoices");
          if (c.contains("images")) {
            const json& imgs = c.at("images");
            if (!imgs.is_array()) r.fail(at + "/images", "expected an array");
            for (size_t k = 0; k < imgs.size(); ++k) {
              // The type is tested before get, which would otherwise throw a JSON exception
              // instead of the SettingsError raised on the next line.
              std::string why, p = imgs[k].is_string() ? imgs[k].get<std::string>() : "";
              if (!imgs[k].is_string()) r.fail(at + "/images/" + std::to_string(k), "expected a string");
              if (!eng::checkAssetPath(assetRoot, p, why)) r.fail(at + "/images/" + std::to_string(k), why);
              nc.images.push_back(p);
            }
          }
          s.a.creatives.push_back(std::move(nc));
        }
      }
    }
  }
  if (j.contains("networkB")) {
    const json& b = r.object(j.at("networkB"), "/networkB", {"initLatency", "fullScreenInterval", "defaultPlacement", "placements"});
    s.b.initLatency = r.number(b, "/networkB", "initLatency", s.b.initLatency);
    s.b.fullScreenInterval = r.number(b, "/networkB", "fullScreenInterval", s.b.fullScreenInterval);
    s.b.defaultPlacement = r.text(b, "/networkB", "defaultPlacement", s.b.defaultPlacement);
    if (b.contains("placements")) {
      const json& ps = b.at("placements");
      if (!ps.is_object()) r.fail("/networkB/placements", "expected an object");
      for (auto& [id, p] : ps.items()) {
        // Starts at Watch because these ads are skippable: the Close of a default ShowSettings
        // would fail in readShow. A placement given as {} loads in 1 second and runs for 5.
        FullScreenSettings fs{{1, 1, "No fill."}, {5, Outcome::Watch, 2}};
        readFullScreen(r, p, "/networkB/placements/" + id, fs, true);
        s.b.placements[id] = fs;
      }
    }
    // Checked after the placements are read, and just when the networkB object is present. So
    // {"networkB": {}} fails, because the default name "video" has no placement, while a file
    // without networkB passes with none.
    if (!s.b.placements.count(s.b.defaultPlacement))
      r.fail("/networkB/defaultPlacement", "no placement named \"" + s.b.defaultPlacement + "\"");
  }
  return s;
}

}  // namespace

eng::Result<SandboxSettings> parseSettings(const std::string& file, const std::string& text, const std::string& assetRoot) {
  try {
    return readSettings(file, text, assetRoot);
  } catch (const SettingsError& e) {
    return eng::Result<SandboxSettings>::failed(e.what());
  }
}

eng::Result<SandboxSettings> loadSettings(const std::string& file, const std::string& assetRoot) {
  std::string text, why;
  // The reason from the reader gets the file name in front, so a file that cannot be read reports
  // in the same style as one that cannot be parsed.
  if (!eng::readRegularFile(file, eng::kMaxAdSettingsBytes, "an ad settings file", text, why))
    return eng::Result<SandboxSettings>::failed(file + ": cannot read the ad settings file: " + why);
  return parseSettings(file, text, assetRoot);
}

}  // namespace adnet

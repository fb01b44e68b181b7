#pragma once
// Key/value pairs of byte strings, kept in key order (bytewise), each key
// once: the store behind the pair packets of the trading protocol.
//
// A packet read from a text holds one copy of that text and, for each pair,
// where its key and value lie in it; a pair whose item the reader had to
// rewrite (quotes or escapes resolved) is written over that item in the
// copy, or appended to it. Reading a text of any length so costs a few
// allocations. The pairs are put in key
// order once, when the reading ends: a text already in key order (as peers
// write) needs no sort, a text made of a few ordered stretches a merge of
// them. A repeated key keeps the value read last.
//
// Single changes keep a small store in its ordered places; a reading into a
// store that holds pairs, or a store grown large, moves the pairs into a node
// map, where single changes are cheap. Const members change
// nothing, so any number of threads may read one store at once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CPairStore {
 public:
  using Map = std::map<std::string, std::string, std::less<>>;

  bool Empty() const { return m_bMapped ? m_mapPairs.empty() : m_vecSpans.empty(); }
  std::size_t Size() const { return m_bMapped ? m_mapPairs.size() : m_vecSpans.size(); }

  void Clear() {
    m_bMapped = false;
    m_mapPairs.clear();
    m_vecSpans.clear();
    m_strText.clear();
  }

  // The most pairs a text can hold when each pair is one kvSep between two
  // pairSeps (0, nothing known, unless both are single bytes): no more than
  // either separator occurs, plus the last pair.
  static std::size_t PairsAtMost(std::string_view text, std::string_view pairSep, std::string_view kvSep) {
    if (pairSep.size() != 1 || kvSep.size() != 1) return 0;
    // Counted in 32 bits, which the loop does fastest; beyond 4 GB the
    // guess only gets poorer.
    std::uint32_t pairSeps = 0, kvSeps = 0;
    for (const char c : text) {
      pairSeps += c == pairSep[0];
      kvSeps += c == kvSep[0];
    }
    return std::min<std::size_t>(std::size_t{pairSeps} + 1, kvSeps);
  }

  // Starts reading pairs out of text, about expectedPairs of them; Add and
  // AddRewritten give them and EndRead ends the reading. The text must stay
  // unchanged until EndRead.
  void BeginRead(std::string_view text, std::size_t expectedPairs = 0) {
    m_bRising = true;
    m_strReading = text;
    if (!m_bMapped && (!m_vecSpans.empty() || text.size() > kLongestText)) MoveToMap();
    if (m_bMapped) return;
    m_strText.assign(text.data(), text.size());
    // A pair takes two bytes of the text at least.
    m_vecSpans.reserve(std::min(expectedPairs, text.size() / 2 + 1));
  }

  // One pair of the text being read. Views into that text are kept as
  // places in the store's copy, any others are copied.
  void Add(std::string_view key, std::string_view value) {
    if (m_bMapped) return AddToMap(key, value);
    AddSpan(Place(key), key.size(), Place(value), value.size());
  }

  // One pair that the reader rewrote from the item at `at` of the text, an
  // item at least as long as key and value together: they are written over
  // the item in the copy.
  void AddRewritten(std::size_t at, std::string_view key, std::string_view value) {
    if (m_bMapped) return AddToMap(key, value);
    if (at > m_strText.size() || m_strText.size() - at < key.size() + value.size()) return Add(key, value);
    key.copy(m_strText.data() + at, key.size());
    value.copy(m_strText.data() + at + key.size(), value.size());
    AddSpan(at, key.size(), at + key.size(), value.size());
  }

  // Ends a reading; true when every pair read came after the one before it
  // in key order (nothing was replaced or sorted).
  bool EndRead() {
    m_strReading = std::string_view();
    if (m_bMapped) return m_bRising;
    if (m_vecSpans.empty()) m_strText.clear();
    else if (!m_bRising) Order();
    return m_bRising;
  }

  std::optional<std::string_view> Find(std::string_view key) const {
    if (m_bMapped) {
      const auto it = m_mapPairs.find(key);
      if (it == m_mapPairs.end()) return std::nullopt;
      return std::string_view(it->second);
    }
    const auto it = LowerBound(key);
    if (it == m_vecSpans.end() || KeyOf(*it) != key) return std::nullopt;
    return ValueOf(*it);
  }

  // Stores or replaces one pair. A store of up to kMostFlatPairs pairs
  // takes it in its ordered places (a replaced value is written over the old
  // one when it fits); a larger one, or one being read, uses the map.
  void Set(std::string_view key, std::string_view value) {
    if (!m_bMapped && m_strReading.empty() && m_vecSpans.size() < kMostFlatPairs &&
        m_strText.size() + key.size() + value.size() <= kMostFlatText) {
      if (Within(key) || Within(value)) {
        // a piece of the store itself: copied before the store grows
        const std::string keyCopy(key), valueCopy(value);
        return SetFlat(keyCopy, valueCopy);
      }
      return SetFlat(key, value);
    }
    MoveToMap();
    const auto at = m_mapPairs.lower_bound(key);
    if (at != m_mapPairs.end() && at->first == key) at->second.assign(value);
    else m_mapPairs.emplace_hint(at, key, value);
  }

  // visit(key, value) for every pair, in key order.
  template <class Visit>
  void ForEach(Visit visit) const {
    if (m_bMapped) {
      for (const auto& pair : m_mapPairs) visit(std::string_view(pair.first), std::string_view(pair.second));
      return;
    }
    for (const Span& span : m_vecSpans) visit(KeyOf(span), ValueOf(span));
  }

  // The length of all keys and values together.
  std::size_t TextBytes() const {
    std::size_t bytes = 0;
    ForEach([&bytes](std::string_view key, std::string_view value) { bytes += key.size() + value.size(); });
    return bytes;
  }

  // The length of the pairs written as AppendWritten writes them.
  std::size_t WrittenLength(std::string_view pairSep, std::string_view kvSep) const {
    return pairSep.size() + TextBytes() + Size() * (kvSep.size() + pairSep.size());
  }

  // Appends pairSep, then "key kvSep value pairSep" for every pair in key
  // order (the text form "#k=v#k2=v2#").
  void AppendWritten(std::string& out, std::string_view pairSep, std::string_view kvSep) const {
    out += pairSep;
    ForEach([&](std::string_view key, std::string_view value) {
      out += key;
      out += kvSep;
      out += value;
      out += pairSep;
    });
  }

  template <class MapType = Map>
  MapType ToMap() const {
    MapType pairs;
    ForEach([&pairs](std::string_view key, std::string_view value) {
      pairs.emplace_hint(pairs.end(), std::string(key), std::string(value));
    });
    return pairs;
  }

 private:
  // Where a key or value lies in m_strText.
  struct Span {
    std::uint32_t keyAt;
    std::uint32_t keyLength;
    std::uint32_t valueAt;
    std::uint32_t valueLength;
  };
  // Places in the copy are 32 bits wide. The pieces a reading appends are
  // parts of its text, together never longer than it, so a text up to a
  // quarter of that width always fits; a longer one goes to the map.
  static constexpr std::size_t kLongestText = std::numeric_limits<std::uint32_t>::max() / 4;
  // Beyond these single changes go to the map, where they are cheap.
  static constexpr std::size_t kMostFlatPairs = 256;
  static constexpr std::size_t kMostFlatText = 1 << 16;

  bool Within(std::string_view piece) const {
    const std::less<const char*> before;
    const char* begin = m_strText.data();
    return !piece.empty() && !before(piece.data(), begin) && before(piece.data(), begin + m_strText.size());
  }

  void SetFlat(std::string_view key, std::string_view value) {
    const auto at = m_vecSpans.begin() + (LowerBound(key) - m_vecSpans.cbegin());
    if (at != m_vecSpans.end() && KeyOf(*at) == key) {
      if (value.size() <= at->valueLength) {
        value.copy(m_strText.data() + at->valueAt, value.size());
      } else {
        at->valueAt = static_cast<std::uint32_t>(m_strText.size());
        m_strText.append(value.data(), value.size());
      }
      at->valueLength = static_cast<std::uint32_t>(value.size());
      return;
    }
    const auto keyAt = static_cast<std::uint32_t>(m_strText.size());
    m_strText.append(key.data(), key.size());
    const auto valueAt = static_cast<std::uint32_t>(m_strText.size());
    m_strText.append(value.data(), value.size());
    m_vecSpans.insert(
        at, Span{keyAt, static_cast<std::uint32_t>(key.size()), valueAt, static_cast<std::uint32_t>(value.size())});
  }

  std::string_view KeyOf(const Span& span) const {
    return std::string_view(m_strText.data() + span.keyAt, span.keyLength);
  }
  std::string_view ValueOf(const Span& span) const {
    return std::string_view(m_strText.data() + span.valueAt, span.valueLength);
  }

  // A pair read into the map: one after the last goes to the end without
  // a search.
  void AddToMap(std::string_view key, std::string_view value) {
    if (m_mapPairs.empty() || m_mapPairs.rbegin()->first < key) {
      m_mapPairs.emplace_hint(m_mapPairs.end(), key, value);
      return;
    }
    m_bRising = false;
    Set(key, value);
  }

  void AddSpan(std::size_t keyAt, std::size_t keyLength, std::size_t valueAt, std::size_t valueLength) {
    const Span span{static_cast<std::uint32_t>(keyAt), static_cast<std::uint32_t>(keyLength),
                    static_cast<std::uint32_t>(valueAt), static_cast<std::uint32_t>(valueLength)};
    if (m_bRising && !m_vecSpans.empty() && !(KeyOf(m_vecSpans.back()) < KeyOf(span))) m_bRising = false;
    m_vecSpans.push_back(span);
  }

  std::vector<Span>::const_iterator LowerBound(std::string_view key) const {
    std::size_t low = 0, high = m_vecSpans.size();
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (KeyOf(m_vecSpans[middle]) < key) low = middle + 1;
      else high = middle;
    }
    return m_vecSpans.begin() + static_cast<std::ptrdiff_t>(low);
  }

  // The place of a piece of the text being read in the copy; a piece from
  // elsewhere is appended to the copy first.
  std::uint32_t Place(std::string_view piece) {
    const std::less<const char*> before;
    const char* begin = m_strReading.data();
    if (!piece.empty() && !before(piece.data(), begin) &&
        !before(begin + m_strReading.size(), piece.data() + piece.size()))
      return static_cast<std::uint32_t>(piece.data() - begin);
    const std::size_t at = m_strText.size();
    m_strText.append(piece.data(), piece.size());
    return static_cast<std::uint32_t>(at);
  }

  // Sorts the spans by key, keeping the order of reading among equal keys,
  // by merging the ordered stretches of the reading; then only the last of
  // each key is kept.
  void Order() {
    const std::size_t count = m_vecSpans.size();
    std::vector<std::size_t> bounds{0};
    for (std::size_t i = 1; i < count; ++i)
      if (KeyOf(m_vecSpans[i]) < KeyOf(m_vecSpans[i - 1])) bounds.push_back(i);
    bounds.push_back(count);
    std::vector<Span> merged(count);
    while (bounds.size() > 2) {
      std::size_t kept = 1;
      std::size_t run = 0;
      for (; run + 2 < bounds.size(); run += 2) {
        Merge(bounds[run], bounds[run + 1], bounds[run + 2], merged);
        bounds[kept++] = bounds[run + 2];
      }
      if (run + 1 < bounds.size()) {
        std::copy(m_vecSpans.begin() + static_cast<std::ptrdiff_t>(bounds[run]), m_vecSpans.end(),
                  merged.begin() + static_cast<std::ptrdiff_t>(bounds[run]));
        bounds[kept++] = count;
      }
      bounds.resize(kept);
      m_vecSpans.swap(merged);
    }
    std::size_t last = 0;
    for (std::size_t i = 1; i < count; ++i) {
      if (KeyOf(m_vecSpans[i]) != KeyOf(m_vecSpans[last])) ++last;
      m_vecSpans[last] = m_vecSpans[i];
    }
    m_vecSpans.resize(last + 1);
  }

  // Merges the ordered stretches [begin, middle) and [middle, end) of the
  // spans into the same places of out, the first stretch first among equal
  // keys.
  void Merge(std::size_t begin, std::size_t middle, std::size_t end, std::vector<Span>& out) const {
    std::size_t left = begin, right = middle, to = begin;
    while (left < middle && right < end) {
      if (KeyOf(m_vecSpans[right]) < KeyOf(m_vecSpans[left])) out[to++] = m_vecSpans[right++];
      else out[to++] = m_vecSpans[left++];
    }
    while (left < middle) out[to++] = m_vecSpans[left++];
    while (right < end) out[to++] = m_vecSpans[right++];
  }

  void MoveToMap() {
    if (m_bMapped) return;
    for (const Span& span : m_vecSpans) m_mapPairs.emplace_hint(m_mapPairs.end(), KeyOf(span), ValueOf(span));
    m_bMapped = true;
    std::vector<Span>().swap(m_vecSpans);
    std::string().swap(m_strText);
  }

  bool m_bMapped = false;
  Map m_mapPairs;
  // The text read and the places of its pairs in key order (when not mapped).
  std::string m_strText;
  std::vector<Span> m_vecSpans;
  // The reading under way, and whether its pairs came in key order so far.
  std::string_view m_strReading;
  bool m_bRising = true;
};

// Test helper: a walker over binary CGM files, written from the element
// layout of the binary encoding alone.
//
// Every element starts with a 16-bit big-endian header word: the element
// class in the top 4 bits, the element id in the next 7 and the parameter
// length in bytes in the low 5. A length of 31 means the long form: one or
// more partitions follow, each a 16-bit word whose top bit says that another
// partition follows and whose low 15 bits give the partition's length, then
// that many parameter bytes. Parameters are padded to an even length.
//
// cgm_walk tiles a whole file: the first element must be BEGIN METAFILE, the
// elements must follow one another without gaps up to END METAFILE, and the
// bytes after it are handed back as the tail (the blank fill of the last
// record) for the caller to judge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct CgmElement {
  int cls = 0;
  int id = 0;
  size_t offset = 0;  // offset of the header word in the file
  bool long_form = false;
  std::vector<uint8_t> params;  // the parameter bytes, without padding

  bool is(int c, int i) const { return cls == c && id == i; }
  // Parameter word k as a signed 16-bit big-endian value.
  int16_t word(size_t k) const {
    return static_cast<int16_t>(
        static_cast<uint16_t>(params.at(2 * k) << 8 | params.at(2 * k + 1)));
  }
  size_t words() const { return params.size() / 2; }
};

struct CgmWalk {
  bool ok = false;
  std::string error;  // what is wrong, with the offset
  std::vector<CgmElement> elements;
  size_t end = 0;    // offset just after END METAFILE
  std::string tail;  // the bytes after END METAFILE
};

// Names of the elements a KORVAL file may hold, for messages.
inline std::string cgm_name(int cls, int id) {
  struct Name {
    int cls, id;
    const char *name;
  };
  static const Name kNames[] = {
      {0, 0, "no-op"},
      {0, 1, "BEGIN METAFILE"},
      {0, 2, "END METAFILE"},
      {0, 3, "BEGIN PICTURE"},
      {0, 4, "BEGIN PICTURE BODY"},
      {0, 5, "END PICTURE"},
      {1, 1, "METAFILE VERSION"},
      {1, 2, "METAFILE DESCRIPTION"},
      {1, 11, "METAFILE ELEMENT LIST"},
      {1, 12, "METAFILE DEFAULTS REPLACEMENT"},
      {2, 1, "SCALING MODE"},
      {2, 6, "VDC EXTENT"},
      {4, 1, "POLYLINE"},
      {5, 4, "LINE COLOUR"},
  };
  for (const Name &n : kNames) {
    if (n.cls == cls && n.id == id) return n.name;
  }
  return "class " + std::to_string(cls) + " id " + std::to_string(id);
}

// Walks the elements of bytes[from, to); stops after END METAFILE when
// stop_at_end is set. Used for the file and for nested element lists.
inline bool cgm_walk_range(const std::string &bytes, size_t from, size_t to, bool stop_at_end,
                           std::vector<CgmElement> *out, size_t *next, std::string *error) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  auto fail = [&](size_t at, const std::string &what) {
    *error = what + " at offset " + std::to_string(at);
    *next = at;
    return false;
  };
  size_t p = from;
  while (p < to) {
    if (p + 2 > to) return fail(p, "truncated element header");
    CgmElement e;
    e.offset = p;
    const unsigned h = byte(p) << 8 | byte(p + 1);
    e.cls = static_cast<int>(h >> 12);
    e.id = static_cast<int>((h >> 5) & 0x7F);
    unsigned len = h & 0x1F;
    p += 2;
    if (len != 31) {
      if (p + len > to)
        return fail(e.offset, "parameters of " + cgm_name(e.cls, e.id) + " run past the end");
      e.params.assign(bytes.begin() + static_cast<long>(p),
                      bytes.begin() + static_cast<long>(p + len));
      p += len + (len & 1);
    } else {
      e.long_form = true;
      for (bool more = true; more;) {
        if (p + 2 > to) return fail(p, "truncated partition word of " + cgm_name(e.cls, e.id));
        const unsigned w = byte(p) << 8 | byte(p + 1);
        more = (w & 0x8000) != 0;
        const unsigned plen = w & 0x7FFF;
        p += 2;
        if (p + plen > to)
          return fail(e.offset, "partition of " + cgm_name(e.cls, e.id) + " runs past the end");
        e.params.insert(e.params.end(), bytes.begin() + static_cast<long>(p),
                        bytes.begin() + static_cast<long>(p + plen));
        p += plen + (plen & 1);
      }
    }
    if (p > to) return fail(e.offset, "padding of " + cgm_name(e.cls, e.id) + " runs past the end");
    out->push_back(e);
    if (stop_at_end && e.is(0, 2)) {
      *next = p;
      return true;
    }
  }
  *next = p;
  if (stop_at_end) return fail(p, "no END METAFILE");
  return true;
}

inline CgmWalk cgm_walk(const std::string &bytes) {
  CgmWalk w;
  if (bytes.size() < 2) {
    w.error = "file shorter than one element header";
    return w;
  }
  size_t next = 0;
  if (!cgm_walk_range(bytes, 0, bytes.size(), true, &w.elements, &next, &w.error)) return w;
  if (!w.elements.front().is(0, 1)) {
    w.error = "the file does not begin with BEGIN METAFILE";
    return w;
  }
  w.end = next;
  w.tail = bytes.substr(next);
  w.ok = true;
  return w;
}

// The elements nested in the parameters of METAFILE DEFAULTS REPLACEMENT.
inline std::vector<CgmElement> cgm_nested(const CgmElement &e, std::string *error) {
  std::vector<CgmElement> out;
  const std::string bytes(e.params.begin(), e.params.end());
  size_t next = 0;
  if (!cgm_walk_range(bytes, 0, bytes.size(), false, &out, &next, error)) out.clear();
  return out;
}

// The points of a POLYLINE with 16-bit VDC: x, y pairs.
inline std::vector<std::pair<int, int>> cgm_points(const CgmElement &e) {
  std::vector<std::pair<int, int>> pts;
  for (size_t k = 0; k + 1 < e.words(); k += 2) pts.emplace_back(e.word(k), e.word(k + 1));
  return pts;
}

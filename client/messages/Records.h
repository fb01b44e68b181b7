#pragma once
// Records of the transactions described as data.
//
// A record is declared once, as a list of its fields, each a kind and a
// name; the name is both the member and the wire key. The list is a macro
// of one field a line (each line but the last continued with a backslash):
//
//   #define REQ_LOGOUT_FIELDS(FIELD)
//       FIELD(Int, oper_flag)
//       FIELD(Text, user_type)
//   WIRE_RECORD(ReqLogout, REQ_LOGOUT_FIELDS);
//
// declares the plain struct ReqLogout { int oper_flag = 0; std::string
// user_type; } and its layout kReqLogout, the constant table of wire keys,
// kinds and members. WIRE_RESPONSE does the same for a record that begins
// with the response header.
//
// One encoder (EncodeRecord) and one decoder (DecodeRecord) serve every
// layout. The kind helpers only accept members of the matching type, so a
// table cannot give a wire kind that its member cannot hold.
#include <cstddef>
#include <string>
#include <vector>

#include "client/messages/TradePacket.h"
#include "tradeapi/NestedMsg.h"

enum class FieldKind { Text, Integer, Number, Table, List };

const char* FieldKindName(FieldKind kind);

template <class R>
struct FieldDef {
  const char* key;
  FieldKind kind;
  std::string R::*text;
  int R::*integer;
  double R::*number;
  HashtableMsg R::*table;
  ArrayListMsg R::*list;
};

template <class R>
constexpr FieldDef<R> Text(const char* key, std::string R::*m) {
  return FieldDef<R>{key, FieldKind::Text, m, nullptr, nullptr, nullptr, nullptr};
}
template <class R>
constexpr FieldDef<R> Int(const char* key, int R::*m) {
  return FieldDef<R>{key, FieldKind::Integer, nullptr, m, nullptr, nullptr, nullptr};
}
template <class R>
constexpr FieldDef<R> Num(const char* key, double R::*m) {
  return FieldDef<R>{key, FieldKind::Number, nullptr, nullptr, m, nullptr, nullptr};
}
template <class R>
constexpr FieldDef<R> Table(const char* key, HashtableMsg R::*m) {
  return FieldDef<R>{key, FieldKind::Table, nullptr, nullptr, nullptr, m, nullptr};
}
template <class R>
constexpr FieldDef<R> List(const char* key, ArrayListMsg R::*m) {
  return FieldDef<R>{key, FieldKind::List, nullptr, nullptr, nullptr, nullptr, m};
}

// A key and kind of a layout, for listings.
struct FieldInfo {
  std::string key;
  FieldKind kind;
};
struct RecordInfo {
  std::string name;
  std::vector<FieldInfo> fields;
};

template <class R>
struct RecordLayout {
  const char* name;
  const FieldDef<R>* fields;
  std::size_t count;
  // Optional rule applied to a copy of the record before it is encoded.
  void (*prepare)(R&);
  // Optional rule applied to the record after it was decoded.
  void (*finish)(R&);

  RecordInfo Info() const {
    RecordInfo info{name, {}};
    for (std::size_t i = 0; i < count; ++i) info.fields.push_back(FieldInfo{fields[i].key, fields[i].kind});
    return info;
  }
};

template <class R>
struct RecordRule {
  using type = void (*)(R&);
};

template <class R, std::size_t N>
constexpr RecordLayout<R> Layout(const char* name, const FieldDef<R> (&fields)[N],
                                 typename RecordRule<R>::type prepare = nullptr,
                                 typename RecordRule<R>::type finish = nullptr) {
  return RecordLayout<R>{name, fields, N, prepare, finish};
}

// The fields of each record, for the layouts the record declarations
// write; specialised by WIRE_RECORD and its kin.
template <class R>
struct WireFields;

// The kinds a field list names, each as its member and as its table row:
// Text (std::string), Int (int, 0 by default), Num (double, 0.0 by default),
// Table (HashtableMsg), List (ArrayListMsg), and MonthTable: no member of its
// own, a second key "<name>Month" whose table is read into the member
// <name> that a Table field of the list declares.
#define WIRE_MEMBER(kind, name) WIRE_MEMBER_##kind(name)
#define WIRE_MEMBER_Text(name) std::string name;
#define WIRE_MEMBER_Int(name) int name = 0;
#define WIRE_MEMBER_Num(name) double name = 0.0;
#define WIRE_MEMBER_Table(name) HashtableMsg name;
#define WIRE_MEMBER_List(name) ArrayListMsg name;
#define WIRE_MEMBER_MonthTable(name)

#define WIRE_FIELD(kind, name) WIRE_FIELD_##kind(name),
#define WIRE_FIELD_Text(name) Text(#name, &RecordType::name)
#define WIRE_FIELD_Int(name) Int(#name, &RecordType::name)
#define WIRE_FIELD_Num(name) Num(#name, &RecordType::name)
#define WIRE_FIELD_Table(name) Table(#name, &RecordType::name)
#define WIRE_FIELD_List(name) List(#name, &RecordType::name)
#define WIRE_FIELD_MonthTable(name) Table(#name "Month", &RecordType::name)

// Declares the struct `Name` (with `BASE`, empty or ": Base") of the fields
// that `FIELDS(FIELD)` lists, and its layout kName with the optional rules
// run before encoding and after decoding.
#define WIRE_RECORD_WITH_RULES(Name, BASE, FIELDS, prepare, finish) \
  struct Name BASE {                                                \
    FIELDS(WIRE_MEMBER)                                             \
  };                                                                \
  template <>                                                       \
  struct WireFields<Name> {                                         \
    using RecordType = Name;                                        \
    static constexpr FieldDef<Name> list[] = {FIELDS(WIRE_FIELD)};  \
  };                                                                \
  inline constexpr RecordLayout<Name> k##Name = Layout(#Name, WireFields<Name>::list, prepare, finish)
#define WIRE_RECORD(Name, FIELDS) WIRE_RECORD_WITH_RULES(Name, , FIELDS, nullptr, nullptr)

// What every response record begins with.
struct RspHeader {
  std::string rsp_msg;
  std::string rsp_code;
};

// A response of the header and one table, or one list; the key under which
// it travels is the transaction's (its layout's).
struct RspHtmTable : RspHeader {
  HashtableMsg table;
};
struct RspAlmList : RspHeader {
  ArrayListMsg list;
};

// A record that begins with the response header.
#define WIRE_RESPONSE(Name, FIELDS) WIRE_RECORD_WITH_RULES(Name, : RspHeader, FIELDS, nullptr, nullptr)

// Result of encoding a request record.
struct EncodeResult {
  bool ok = true;
  std::string key;      // the refused field
  std::string message;  // text for the user
  explicit operator bool() const { return ok; }
};

// A value that would change the pairs of the packet: "#" ends a pair and
// "=" starts a value, and the peer has no escape for either. "#" is refused
// in every text and list; "=" only in plain texts (lists and tables are
// texts the server sent, which may carry one and are sent back as they are).
bool IsSendableValue(const std::string& value, FieldKind kind);
std::string UnsendableValueMessage(const std::string& key);

// Stores the fields of a record as it stands, the layout's rule before
// encoding already applied (EncodeRecord below).
template <class R>
EncodeResult EncodeFields(const RecordLayout<R>& layout, const R& record, CPairPacket& packet) {
  EncodeResult result;
  std::vector<std::string> listTexts(layout.count);
  for (std::size_t i = 0; i < layout.count; ++i) {
    const FieldDef<R>& f = layout.fields[i];
    std::string value;
    if (f.kind == FieldKind::Text) value = record.*(f.text);
    else if (f.kind == FieldKind::List) value = listTexts[i] = (record.*(f.list)).ToString();
    else if (f.kind == FieldKind::Table) value = (record.*(f.table)).ToStringEx();
    else continue;
    if (!IsSendableValue(value, f.kind)) {
      result.ok = false;
      result.key = f.key;
      result.message = UnsendableValueMessage(f.key);
      return result;
    }
  }
  for (std::size_t i = 0; i < layout.count; ++i) {
    const FieldDef<R>& f = layout.fields[i];
    switch (f.kind) {
      case FieldKind::Text:
        packet.SetField(f.key, record.*(f.text));
        break;
      case FieldKind::Integer:
        packet.SetIntField(f.key, record.*(f.integer));
        break;
      case FieldKind::Number:
        packet.SetDoubleField(f.key, record.*(f.number));
        break;
      case FieldKind::List:
        packet.SetField(f.key, listTexts[i]);
        break;
      case FieldKind::Table:
        packet.SetField(f.key, (record.*(f.table)).ToStringEx());
        break;
    }
  }
  return result;
}

// Stores every field of the layout into the packet (also empty texts and
// zeros). A text holding "#" or "=", or a list holding "#", is refused
// before anything is stored: the result names the field and the packet is
// unchanged. The layout's rule before encoding changes a copy of the
// record, never the record itself; a record of a layout without one is
// stored as it stands, uncopied.
template <class R>
EncodeResult EncodeRecord(const RecordLayout<R>& layout, const R& record, CPairPacket& packet) {
  if (!layout.prepare) return EncodeFields(layout, record, packet);
  R prepared(record);
  layout.prepare(prepared);
  return EncodeFields(layout, prepared, packet);
}

// Reads the fields of a layout from a packet into any record, without the
// header (used for request records, e.g. by a simulated peer).
template <class R>
void ReadFields(const RecordLayout<R>& layout, R& record, const CPairPacket& packet) {
  for (std::size_t i = 0; i < layout.count; ++i) {
    const FieldDef<R>& f = layout.fields[i];
    switch (f.kind) {
      case FieldKind::Text:
        packet.FindField(f.key, record.*(f.text));
        break;
      case FieldKind::Integer:
        packet.FindIntField(f.key, record.*(f.integer));
        break;
      case FieldKind::Number:
        packet.FindDoubleField(f.key, record.*(f.number));
        break;
      case FieldKind::Table:
        packet.GetTableField(f.key, record.*(f.table));
        break;
      case FieldKind::List:
        packet.GetListField(f.key, record.*(f.list));
        break;
    }
  }
}

// Reads "rsp_msg" (empty when missing) and then every field of the layout in
// order: a missing key empties a text and leaves integers, numbers, tables
// and lists as they were. The return code is not touched.
template <class R>
void DecodeRecord(const RecordLayout<R>& layout, R& record, const CPairPacket& packet) {
  packet.FindField("rsp_msg", record.rsp_msg);
  ReadFields(layout, record, packet);
  if (layout.finish) layout.finish(record);
}

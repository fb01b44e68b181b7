// Recording device contexts: the log, what each record carries, and the
// entry points tests use to turn logging on and read it back.
#include <cstring>
#include <sstream>

#include "gdi_internal.h"

namespace gdi {

// Counts the DCs that have a log, so that a CallRecord costs one load when nothing is recorded. A
// CallRecord notes the name of an outermost call when built, gathers arguments through its
// helpers, and on destruction adds the DC's drawing state and appends the record to the log. Tests
// switch logs on per DC or per thread and take the records out.
std::atomic<int> recordingDCs{0};

namespace {
thread_local int callDepth = 0;  // logged calls in progress on this thread
thread_local std::shared_ptr<RecordLog> tlsLog;
}  // namespace

// The count moves only when a DC gains or loses a log; replacing one log with another leaves it
// alone.
void attachLog(DC* dc, std::shared_ptr<RecordLog> log) {
  if (!dc) return;
  if (dc->rec && !log) recordingDCs--;
  if (!dc->rec && log) recordingDCs++;
  dc->rec = std::move(log);
}

std::shared_ptr<RecordLog> threadLog() { return tlsLog; }

CallRecord::CallRecord(HDC hdc, const char* name) : hdc_(hdc) {
  if (recordingDCs.load(std::memory_order_relaxed) == 0) return;
  // Remembers that the depth was raised, so the destructor balances it even if recordingDCs
  // changes meanwhile.
  counted_ = true;
  // A logged call made inside another is counted but not recorded.
  if (callDepth++ > 0) return;
  DC* dc = toDC(hdc);
  if (!dc || !dc->rec) return;
  on_ = true;
  r_.call = name;
}

CallRecord::~CallRecord() {
  if (counted_) callDepth--;
  if (!on_) return;
  // Looked up again because the call may have deleted the DC or dropped its log. The state below
  // is therefore that after the call.
  DC* dc = toDC(hdc_);
  if (!dc || !dc->rec) return;
  const DCState& s = dc->s;
  r_.textColor = s.text;
  r_.bkColor = s.bk;
  r_.bkMode = s.bkMode;
  r_.rop2 = s.rop2;
  if (s.pen) {
    r_.penColor = s.pen->dcPen ? s.dcPen : s.pen->color;
    r_.penStyle = int(s.pen->style);
    r_.penWidth = s.pen->width;
  }
  if (s.brush) {
    r_.brushColor = s.brush->dcBrush ? s.dcBrush : s.brush->color;
    r_.brushStyle = int(s.brush->style);
  }
  if (s.font) {
    r_.fontFace = s.font->lf.lfFaceName;
    r_.fontHeight = s.font->lf.lfHeight;
    r_.fontWeight = s.font->lf.lfWeight;
  }
  std::shared_ptr<RecordLog> log = dc->rec;
  std::lock_guard<std::mutex> lock(log->m);
  log->v.push_back(std::move(r_));
}

void CallRecord::rect(const RECT* rc) {
  if (rc) args({rc->left, rc->top, rc->right, rc->bottom});
}

void CallRecord::points(const POINT* pts, long n) {
  if (!pts || n <= 0) return;
  for (long i = 0; i < n; i++) args({pts[i].x, pts[i].y});
}

// Records only the bounding box, and nothing if GetRgnBox fails.
void CallRecord::region(HRGN rgn) {
  RECT box{0, 0, 0, 0};
  if (rgn && GetRgnBox(rgn, &box)) rect(&box);
}

// A negative length means the text is null-terminated.
void CallRecord::text(const char* s, long n) {
  if (!s) return;
  if (n < 0) n = long(strlen(s));
  r_.text.assign(s, size_t(n));
}

void CallRecord::brush(HBRUSH b) {
  Brush* br = brushArg(b);
  if (br) r_.color = br->style == BS_NULL ? CLR_INVALID : br->color;
}

}  // namespace gdi

using namespace gdi;

// Gives, for example, Name(1,2,"ab") colour ff; a CLR_INVALID colour is left out.
std::string GdiRecord::str() const {
  std::ostringstream o;
  o << call << "(";
  for (size_t i = 0; i < args.size(); i++) o << (i ? "," : "") << args[i];
  if (!text.empty()) o << (args.empty() ? "" : ",") << '"' << text << '"';
  o << ")";
  if (color != CLR_INVALID) o << " colour " << std::hex << color << std::dec;
  return o.str();
}

HDC PlatformCreateRecordingDC(HDC compatible) {
  HDC h = CreateCompatibleDC(compatible);
  if (h) PlatformRecordDC(h, TRUE);
  return h;
}

// Switching on twice keeps the existing log and its records.
BOOL PlatformRecordDC(HDC hdc, BOOL on) {
  DC* dc = toDC(hdc);
  if (!dc) return FALSE;
  if (on && !dc->rec) attachLog(dc, std::make_shared<RecordLog>());
  if (!on) attachLog(dc, nullptr);
  return TRUE;
}

std::vector<GdiRecord> PlatformTakeRecords(HDC hdc) {
  DC* dc = toDC(hdc);
  std::vector<GdiRecord> out;
  if (!dc || !dc->rec) return out;
  std::lock_guard<std::mutex> lock(dc->rec->m);
  // Swapping empties the log, so each record is handed out once.
  out.swap(dc->rec->v);
  return out;
}

void PlatformRecordThreadDCs(BOOL on) {
  if (on && !tlsLog) tlsLog = std::make_shared<RecordLog>();
  // Drops only this thread's reference; a DC that holds the log keeps it.
  if (!on) tlsLog.reset();
}

std::vector<GdiRecord> PlatformTakeThreadRecords() {
  std::vector<GdiRecord> out;
  if (!tlsLog) return out;
  std::lock_guard<std::mutex> lock(tlsLog->m);
  out.swap(tlsLog->v);
  return out;
}

std::vector<GdiRecord> PlatformRecordsOf(const std::vector<GdiRecord>& all, const char* call) {
  std::vector<GdiRecord> out;
  for (const auto& r : all)
    if (r.call == call) out.push_back(r);
  return out;
}

// The "PDF" printer: a DC whose pages are drawn into an image at the
// printer resolution and placed, one per page, on the pages of a PDF file;
// a CUPS printer gets the finished file through `lp`.
#include <cairo-pdf.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "gdi_internal.h"
#include "platform/paths.h"
#include "platform/winbase.h"
#include "platform/winstr.h"

namespace {

// Keeps one Job for each printer DC, in a map guarded by g_mutex, and carries it from creation to
// deletion of the DC. CreateDCA picks paper and resolution and selects a page bitmap into a memory
// DC, so ordinary GDI calls draw the page. StartDocA opens the PDF, StartPage whitens the bitmap,
// EndPage paints it onto a PDF page, and EndDoc closes the file and may run `lp`. The started and
// inPage flags reject a second StartDocA or a StartPage out of turn. AbortDoc and printerDeleted
// remove the file of a document that was not ended.
struct Job {
  DEVMODEA dm{};
  std::string device;    // "PDF" or a CUPS printer
  std::string output;    // from CreateDC
  std::string file;      // native path of the PDF being written
  bool scratch = false;  // file is the job's own temporary, named by nobody
  bool toPrinter = false;
  bool started = false, inPage = false;
  int pages = 0;
  // Page size in pixels and pixels per inch; CreateDCA derives w and h from the millimetres below,
  // which are already swapped for landscape.
  int w = 0, h = 0, dpi = 150;
  double mmW = 210, mmH = 297;
  HBITMAP page = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  cairo_surface_t* pdf = nullptr;
};

// Guards the map, its jobs and g_jobId. It is not recursive, so nothing called while it is held
// may come back into a function here that locks it.
std::mutex g_mutex;
// Allocated once and never freed, so the map is still usable while other static objects are
// destroyed at exit.
std::map<HDC, Job>& jobs() {
  static auto* m = new std::map<HDC, Job>;
  return *m;
}
int g_jobId = 0;

Job* jobOf(HDC hdc) {
  auto it = jobs().find(hdc);
  return it == jobs().end() ? nullptr : &it->second;
}

extern "C" char** environ;

// Runs a program found on PATH with the given arguments, no shell between:
// its standard output is returned in `out` when asked for, its errors are
// dropped. Returns the exit status, or -1 when it could not run.
int runProgram(const std::vector<std::string>& args, std::string* out) {
  // The pointers borrow the strings in args, which must outlive the spawn; the null entry ends the
  // list.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipeFd[2] = {-1, -1};
  // O_CLOEXEC keeps the pipe's own descriptors out of the program; the copy that dup2 makes as its
  // standard output stays open.
  if (out && pipe2(pipeFd, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  if (out) posix_spawn_file_actions_adddup2(&fa, pipeFd[1], 1);
  else posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The parent must drop its write end, or the read loop below would never see end of file.
  if (out) close(pipeFd[1]);
  if (rc != 0) {
    if (out) close(pipeFd[0]);
    return -1;
  }
  if (out) {
    char b[256];
    ssize_t n;
    // Reading to the end before waiting keeps a program with much output from blocking on a full
    // pipe. An interrupted read is tried again.
    while ((n = read(pipeFd[0], b, sizeof b)) > 0 || (n < 0 && errno == EINTR))
      if (n > 0) out->append(b, (size_t)n);
    close(pipeFd[0]);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program ended by a signal has no exit status and also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Accepts a non-empty name of letters, digits and - _ . @ only. The cast matters because isalnum
// is undefined for negative char values.
bool safeName(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!(isalnum((unsigned char)c) || c == '-' || c == '_' || c == '.' || c == '@')) return false;
  return true;
}

// Decides by whether the name occurs in what lpstat prints, not by its exit status; if lpstat
// cannot run, the output is empty and the answer is no.
bool cupsPrinter(const std::string& name) {
  if (!safeName(name)) return false;
  std::string out;
  runProgram({"lpstat", "-p", name}, &out);
  return out.find(name) != std::string::npos;
}

// Portrait width and height in millimetres; a paper not listed gets the A4 size. The caller swaps
// them for landscape.
void paperSize(short paper, double& w, double& h) {
  switch (paper) {
    case DMPAPER_LETTER:
      w = 215.9, h = 279.4;
      break;
    case DMPAPER_A3:
      w = 297, h = 420;
      break;
    case DMPAPER_A5:
      w = 148, h = 210;
      break;
    default:
      w = 210, h = 297;
      break;
  }
}

// Finishing makes cairo write out the rest of the file. Clearing the pointer makes a second call
// do nothing.
void finishPdf(Job& j) {
  if (!j.pdf) return;
  cairo_surface_finish(j.pdf);
  cairo_surface_destroy(j.pdf);
  j.pdf = nullptr;
}

}  // namespace

void PlatformDefaultDevMode(DEVMODEA* dm) {
  memset(dm, 0, sizeof *dm);
  strcpy((char*)dm->dmDeviceName, "PDF");
  dm->dmSpecVersion = 0x0401;
  dm->dmSize = sizeof *dm;
  dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_YRESOLUTION | DM_COLOR;
  dm->dmOrientation = DMORIENT_PORTRAIT;
  dm->dmPaperSize = DMPAPER_A4;
  // Length and width are in tenths of a millimetre: 2970 is 297 mm.
  dm->dmPaperLength = 2970;
  dm->dmPaperWidth = 2100;
  dm->dmScale = 100;
  dm->dmCopies = 1;
  dm->dmPrintQuality = 150;
  dm->dmYResolution = 150;
  dm->dmColor = DMCOLOR_COLOR;
  strcpy((char*)dm->dmFormName, "A4");
}

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* init) {
  if (driver && strcasecmp(driver, "DISPLAY") == 0) return PlatformCreateDisplayDC();
  std::string dev = device ? device : "";
  bool pdf = (driver && strcasecmp(driver, "PDF") == 0) || strcasecmp(dev.c_str(), "PDF") == 0;
  // cupsPrinter starts a process, so it is asked only when the PDF device was not named.
  bool cups = !pdf && cupsPrinter(dev);
  if (!pdf && !cups) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Job j;
  PlatformDefaultDevMode(&j.dm);
  if (init) {
    // Only fields flagged in dmFields replace the defaults. A print quality of zero or below, such
    // as the negative DMRES_ constants, leaves 150.
    if (init->dmFields & DM_ORIENTATION) j.dm.dmOrientation = init->dmOrientation;
    if (init->dmFields & DM_PAPERSIZE) j.dm.dmPaperSize = init->dmPaperSize;
    if (init->dmFields & DM_COPIES) j.dm.dmCopies = init->dmCopies;
    if ((init->dmFields & DM_PRINTQUALITY) && init->dmPrintQuality > 0) j.dm.dmPrintQuality = init->dmPrintQuality;
  }
  j.device = pdf ? "PDF" : dev;
  j.toPrinter = cups;
  j.output = output ? output : "";
  j.dpi = j.dm.dmPrintQuality > 0 ? j.dm.dmPrintQuality : 150;
  paperSize(j.dm.dmPaperSize, j.mmW, j.mmH);
  if (j.dm.dmOrientation == DMORIENT_LANDSCAPE) std::swap(j.mmW, j.mmH);
  // Millimetres to pixels, rounded: A4 at 150 dpi gives 210 / 25.4 * 150 = 1240.2, so 1240, and
  // 297 mm gives 1754.
  j.w = (int)(j.mmW / 25.4 * j.dpi + 0.5);
  j.h = (int)(j.mmH / 25.4 * j.dpi + 0.5);
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return nullptr;
  j.page = CreateBitmap(j.w, j.h, 1, 32, nullptr);
  // The previous bitmap is kept so that printerDeleted can select it back before deleting the
  // page.
  j.oldBitmap = SelectObject(dc, j.page);
  RECT all{0, 0, j.w, j.h};
  FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  std::lock_guard<std::mutex> g(g_mutex);
  jobs()[dc] = j;
  return dc;
}

// Returns false, with value untouched, when the DC has no job or the index is not handled here.
bool gdi::printerCaps(HDC hdc, int index, int* value) {
  std::lock_guard<std::mutex> g(g_mutex);
  Job* j = jobOf(hdc);
  if (!j) return false;
  switch (index) {
    case TECHNOLOGY:
      *value = DT_RASPRINTER;
      break;
    case HORZSIZE:
      *value = (int)(j->mmW + 0.5);
      break;
    case VERTSIZE:
      *value = (int)(j->mmH + 0.5);
      break;
    case HORZRES:
    case PHYSICALWIDTH:
      *value = j->w;
      break;
    case VERTRES:
    case PHYSICALHEIGHT:
      *value = j->h;
      break;
    case LOGPIXELSX:
    case LOGPIXELSY:
      *value = j->dpi;
      break;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY:
      *value = 0;
      break;
    case BITSPIXEL:
      *value = 24;
      break;
    case PLANES:
      *value = 1;
      break;
    case RASTERCAPS:
      *value = RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP;
      break;
    case ASPECTX:
    case ASPECTY:
      *value = j->dpi;
      break;
    default:
      return false;  // as for any DC
  }
  return true;
}

int StartDocA(HDC hdc, const DOCINFOA* di) {
  std::lock_guard<std::mutex> g(g_mutex);
  Job* j = jobOf(hdc);
  if (!j || j->started) {
    SetLastError(ERROR_INVALID_HANDLE);
    return SP_ERROR;
  }
  // The document's output name wins over the one from CreateDCA; an empty string counts as no
  // name.
  std::string out = di && di->lpszOutput && *di->lpszOutput ? di->lpszOutput : j->output;
  j->scratch = out.empty();
  if (!out.empty()) {
    j->file = platform::NativePath(out.c_str());
  } else {
    // The pages go to a temporary file that ends with the job: handed to the
    // printer, or, for the PDF device named no file, to nobody.
    const char* tmp = getenv("TMPDIR");
    // TMPDIR is used only when it is an absolute path.
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/print_XXXXXX.pdf";
    std::vector<char> t(pattern.begin(), pattern.end());
    t.push_back('\0');
    // mkstemps rewrites the X's in place, hence the writable buffer; 4 is the length of ".pdf". It
    // creates the file, which cairo then opens by name.
    int fd = mkstemps(t.data(), 4);
    if (fd < 0) return SP_ERROR;
    close(fd);
    j->file = t.data();
  }
  // Pixels to points, 72 to the inch: 1240 pixels at 150 dpi make 595.2 points.
  double ptW = j->w * 72.0 / j->dpi, ptH = j->h * 72.0 / j->dpi;
  j->pdf = cairo_pdf_surface_create(j->file.c_str(), ptW, ptH);
  if (cairo_surface_status(j->pdf) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(j->pdf);
    j->pdf = nullptr;
    SetLastError(ERROR_ACCESS_DENIED);
    return SP_ERROR;
  }
  if (di && di->lpszDocName) {
    std::string title = di->lpszDocName;
    cairo_pdf_surface_set_metadata(j->pdf, CAIRO_PDF_METADATA_TITLE, platform::GbkToUtf8(title).c_str());
  }
  j->started = true;
  j->pages = 0;
  return ++g_jobId;
}

int StartPage(HDC hdc) {
  Job* j;
  {
    // The lock covers only the check and the flag; the drawing calls below run without it.
    std::lock_guard<std::mutex> g(g_mutex);
    j = jobOf(hdc);
    if (!j || !j->started || j->inPage) return SP_ERROR;
    j->inPage = true;
  }
  RECT all{0, 0, j->w, j->h};
  // the page starts white, whatever the mapping the caller set
  int mode = SetMapMode(hdc, MM_TEXT);
  // Both origins are saved and zeroed so the fill starts at pixel 0,0, then put back for the
  // caller.
  POINT vo, wo;
  SetViewportOrgEx(hdc, 0, 0, &vo);
  SetWindowOrgEx(hdc, 0, 0, &wo);
  FillRect(hdc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  SetWindowOrgEx(hdc, wo.x, wo.y, nullptr);
  SetViewportOrgEx(hdc, vo.x, vo.y, nullptr);
  SetMapMode(hdc, mode);
  return 1;
}

int EndPage(HDC hdc) {
  // Pending drawing must reach the bitmap before its pixels are read.
  GdiFlush();
  std::lock_guard<std::mutex> g(g_mutex);
  Job* j = jobOf(hdc);
  if (!j || !j->inPage || !j->pdf) return SP_ERROR;
  gdi::DC* dc = gdi::toDC(hdc);
  gdi::Bitmap* b = dc ? dc->bmp() : nullptr;
  if (!b || !b->data) return SP_ERROR;
  // Wraps the bitmap's pixels without taking ownership, at four bytes a pixel; RGB24 ignores the
  // fourth byte.
  cairo_surface_t* img =
      cairo_image_surface_create_for_data((unsigned char*)b->data, CAIRO_FORMAT_RGB24, b->w, b->h, b->w * 4);
  cairo_t* cr = cairo_create(j->pdf);
  // One pixel becomes 72 / dpi points, 0.48 at 150 dpi, so the image fills the page.
  cairo_scale(cr, 72.0 / j->dpi, 72.0 / j->dpi);
  cairo_set_source_surface(cr, img, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(img);
  cairo_surface_show_page(j->pdf);
  j->pages++;
  j->inPage = false;
  return 1;
}

int EndDoc(HDC hdc) {
  std::string file, device;
  bool toPrinter, scratch;
  int copies;
  {
    std::lock_guard<std::mutex> g(g_mutex);
    Job* j = jobOf(hdc);
    if (!j || !j->started) return SP_ERROR;
    // The PDF must be complete before `lp` reads it.
    finishPdf(*j);
    j->started = j->inPage = false;
    file = j->file;
    device = j->device;
    copies = j->dm.dmCopies > 0 ? j->dm.dmCopies : 1;
    // a file the caller named (CreateDC's or the document's) is the
    // printout itself and stays; only the job's own goes to the printer
    scratch = j->scratch;
    toPrinter = j->toPrinter && scratch;
  }
  // The lock is released by now, so waiting for `lp` does not hold up other printer DCs. Without a
  // printer rc stays 0, which counts as success.
  int rc = 0;
  if (toPrinter && safeName(device))
    rc = runProgram({"lp", "-s", "-d", device, "-n", std::to_string(copies), "--", file}, nullptr);
  if (scratch) unlink(file.c_str());
  return rc == 0 ? 1 : SP_ERROR;
}

// Deletes the file of a started document even if the caller named it. The job stays, so StartDocA
// can be called again.
int AbortDoc(HDC hdc) {
  std::lock_guard<std::mutex> g(g_mutex);
  Job* j = jobOf(hdc);
  if (!j) return SP_ERROR;
  if (j->started) {
    finishPdf(*j);
    unlink(j->file.c_str());
  }
  j->started = j->inPage = false;
  return 1;
}

// The count survives EndDoc and is reset by the next StartDocA; -1 means no printer DC.
int PlatformPrinterPageCount(HDC hdc) {
  std::lock_guard<std::mutex> g(g_mutex);
  Job* j = jobOf(hdc);
  return j ? j->pages : -1;
}

// Answers only while a document is started; a path longer than the buffer is cut but still
// terminated.
BOOL PlatformPrinterFile(HDC hdc, char* path, int cb) {
  std::lock_guard<std::mutex> g(g_mutex);
  Job* j = jobOf(hdc);
  if (!j || !j->started || !path || cb <= 0) return FALSE;
  snprintf(path, (size_t)cb, "%s", j->file.c_str());
  return TRUE;
}

BOOL PlatformDefaultPrinter(char* name, int cb) {
  // "system default destination: NAME"
  std::string out;
  runProgram({"lpstat", "-d"}, &out);
  // Stays the answer when lpstat fails, prints no ": " or names something safeName rejects.
  std::string found = "PDF";
  size_t c = out.find(": ");
  if (c != std::string::npos) {
    std::string n = out.substr(c + 2);
    while (!n.empty() && (n.back() == '\n' || n.back() == ' ')) n.pop_back();
    if (safeName(n)) found = n;
  }
  if (!name || cb <= 0) return FALSE;
  snprintf(name, (size_t)cb, "%s", found.c_str());
  return TRUE;
}

void gdi::printerDeleted(HDC hdc) {
  Job j;
  {
    std::lock_guard<std::mutex> g(g_mutex);
    Job* p = jobOf(hdc);
    if (!p) return;
    // The job is copied out and erased under the lock, so the GDI calls below run without it.
    j = *p;
    jobs().erase(hdc);
  }
  if (j.started) {
    finishPdf(j);
    unlink(j.file.c_str());  // never ended: as aborted
  }
  // The page must be out of the DC before it can be deleted.
  SelectObject(hdc, j.oldBitmap);
  DeleteObject(j.page);
}

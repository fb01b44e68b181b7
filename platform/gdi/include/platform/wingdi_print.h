#pragma once
// Printer device contexts. The layer has one printer, "PDF": CreateDC for
// it gives a DC whose pages (StartPage ... EndPage) become the pages of a
// PDF file, named by DOCINFO's lpszOutput (or the "output" the DC was
// created with). Drawing goes, pixel-exact as everywhere in the layer, into
// a page image at the printer resolution, which EndPage places on the PDF
// page at its physical size.

#define CCHDEVICENAME 32
#define CCHFORMNAME 32

#define DM_ORIENTATION 0x00000001L
#define DM_PAPERSIZE 0x00000002L
#define DM_PAPERLENGTH 0x00000004L
#define DM_PAPERWIDTH 0x00000008L
#define DM_SCALE 0x00000010L
#define DM_COPIES 0x00000100L
#define DM_PRINTQUALITY 0x00000400L
#define DM_COLOR 0x00000800L
#define DM_YRESOLUTION 0x00002000L
#define DM_COLLATE 0x00008000L
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMPAPER_LETTER 1
#define DMPAPER_A3 8
#define DMPAPER_A4 9
#define DMPAPER_A5 11
#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2
#define DT_RASPRINTER 2

#pragma pack(push, 2)
typedef struct _devicemodeA {
  BYTE dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  short dmOrientation;
  short dmPaperSize;
  short dmPaperLength;  // tenths of a millimetre
  short dmPaperWidth;
  short dmScale;
  short dmCopies;
  short dmDefaultSource;
  short dmPrintQuality;  // dots per inch when positive
  short dmColor;
  short dmDuplex;
  short dmYResolution;
  short dmTTOption;
  short dmCollate;
  BYTE dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
} DEVMODEA, *PDEVMODEA, *LPDEVMODEA;
#pragma pack(pop)
typedef DEVMODEA DEVMODE;
typedef DEVMODEA* LPDEVMODE;
typedef DEVMODEA* PDEVMODE;
static_assert(sizeof(DEVMODEA) == 156, "DEVMODE is 156 bytes");

typedef struct _DOCINFOA {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;
  LPCSTR lpszDatatype;
  DWORD fwType;
} DOCINFOA, *LPDOCINFOA;
typedef DOCINFOA DOCINFO;
typedef DOCINFOA* LPDOCINFO;

// A DC for the "PDF" printer (NULL for any other device). lpszOutput is the
// PDF file; DOCINFO's lpszOutput at StartDoc takes precedence. The DEVMODE
// gives paper (A4 by default), orientation and resolution (150 dpi).
HDC CreateDCA(LPCSTR lpszDriver, LPCSTR lpszDevice, LPCSTR lpszOutput, const DEVMODEA* lpInitData);
inline HDC CreateDC(LPCSTR a, LPCSTR b, LPCSTR c, const DEVMODEA* d) { return CreateDCA(a, b, c, d); }
inline HDC CreateIC(LPCSTR a, LPCSTR b, LPCSTR c, const DEVMODEA* d) { return CreateDCA(a, b, c, d); }
// A print job id (> 0), or SP_ERROR.
int StartDocA(HDC hdc, const DOCINFOA* lpdi);
inline int StartDoc(HDC hdc, const DOCINFOA* lpdi) { return StartDocA(hdc, lpdi); }
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);
#define SP_ERROR (-1)
// The defaults of the printer ("PDF": A4 portrait at 150 dpi).
void PlatformDefaultDevMode(DEVMODEA* dm);
// Pages finished by EndPage since StartDoc of a printer DC (-1 for other DCs).
int PlatformPrinterPageCount(HDC hdc);
// The native path of the file a started job of a printer DC writes
// (false when the DC has no job started).
BOOL PlatformPrinterFile(HDC hdc, char* path, int cb);
// The default printer: the CUPS default destination (`lpstat -d`) when there
// is one, else "PDF".
BOOL PlatformDefaultPrinter(char* name, int cb);

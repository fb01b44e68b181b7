// Ids of the frame, document and view tests' sample programs.
#define IDR_NOTE 3100
#define IDR_MDIMAIN 3101
#define IDR_SHEET 3102
#define IDR_PLAIN 3103
#define IDD_NOTE_FORM 3110
#define IDC_NOTE_TEXT 3111
#define IDC_NOTE_FLAG 3112
#define ID_NOTE_APPEND 3120
#define ID_NOTE_BOLD 3121
#define ID_NOTE_FRAMEONLY 3122
#define ID_NOTE_APPONLY 3123
#define ID_NOTE_NOHANDLER 3124
#define ID_NOTE_OFF 3125

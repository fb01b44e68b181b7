#pragma once
// Pinyin abbreviations of instrument names.
//
// Users pick instruments by typing the initial letters of the pinyin reading
// of a name. The character table "Setting\pyjc.dat" lists, per capital
// letter, the GBK characters read with that initial; LoadPyjcTable turns it
// into one process-wide map from a character to its initials ("H,X" for a
// character with two readings). MakePyjc builds the 16-byte pyjc text of a
// name: the initials of its first eight characters, or four groups of four
// letters covering the alternative readings of ambiguous characters.
#include <afx.h>
#include <afxcoll.h>

void LoadPyjcTable();
void ClearPyjcTable();
// The number of characters the table gives initials of.
int PyjcTableCount();
// The initials of the next character of the text; advances the cursor and
// the byte counter by its length. The caller deletes the array.
CStringArray* GetCharInitials(const char*& cursor, int& byteCount);
// Fills the output with the pyjc text of `name`: the low 16 bits of
// `lengths` are the name bytes to read, the high 16 bits the output size
// (16 when 0).
void MakePyjc(const char* name, char* out, int lengths);
// The pyjc text of a 16-byte instrument name into a 16-byte field.
void MakeStockPyjc(const char* name16, char* pyjc16);

#pragma once
// Sounds: a WAV file (PCM, 8 or 16 bits, mono or stereo) played through
// the sound server's ALSA library when the machine has one. One sound
// plays at a time: a new one stops the one before. Without a sound device
// a sound plays nowhere, quietly: the call succeeds and a looped sound
// keeps its place until it is stopped. A file that cannot be read or is
// no WAV sound fails (FALSE) and stops nothing.
#include <mmsystem.h>
#include <windows.h>

#define SND_SYNC 0x0000
#define SND_ASYNC 0x0001
#define SND_NODEFAULT 0x0002
#define SND_MEMORY 0x0004
#define SND_LOOP 0x0008
#define SND_NOSTOP 0x0010
#define SND_PURGE 0x0040
#define SND_ALIAS 0x00010000
#define SND_FILENAME 0x00020000

// A file name (a Windows or native path): plays it, waiting for its end
// unless SND_ASYNC (a stop or a new sound from another thread ends the
// wait); SND_LOOP (with SND_ASYNC) repeats it until stopped;
// SND_NOSTOP fails while another sound plays. A null name or SND_PURGE
// stops what plays (TRUE). SND_MEMORY and aliases are not played (FALSE).
BOOL PlaySoundA(LPCSTR pszSound, HMODULE hmod, DWORD fdwSound);
inline BOOL PlaySound(LPCSTR pszSound, HMODULE hmod, DWORD fdwSound) { return PlaySoundA(pszSound, hmod, fdwSound); }
// PlaySound of a file with the same flags.
BOOL sndPlaySoundA(LPCSTR lpszSound, UINT fuSound);
inline BOOL sndPlaySound(LPCSTR lpszSound, UINT fuSound) { return sndPlaySoundA(lpszSound, fuSound); }
// Whether a sound is playing (or keeping its place without a device).
BOOL PlatformSoundPlaying();
// Tests: the event is set as each sound begins to play (NULL: none).
void PlatformSoundSetBeginEvent(HANDLE event);

// Sounds of WAV files on a player thread, through libasound loaded by name
// (the sound library of the desktop, which is there on nearly every
// machine); without it, or without a device, a sound plays nowhere.
#include "platform/sound.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.h"

namespace {

struct Wave {
  unsigned channels = 0, rate = 0, bits = 0;
  std::vector<char> data;
};

uint32_t le32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return u[0] | (u[1] << 8) | (u[2] << 16) | (uint32_t(u[3]) << 24);
}
uint16_t le16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(u[0] | (u[1] << 8));
}

// A RIFF WAVE file of PCM samples, its chunks walked within the file.
bool readWave(const std::string& path, Wave* w) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (all.size() < 12 || all.compare(0, 4, "RIFF") != 0 || all.compare(8, 4, "WAVE") != 0) return false;
  bool format = false, data = false;
  for (size_t at = 12; at + 8 <= all.size();) {
    const uint32_t size = le32(&all[at + 4]);
    const size_t body = at + 8;
    if (size > all.size() - body) return false;  // a chunk past the end
    if (all.compare(at, 4, "fmt ") == 0) {
      if (size < 16 || le16(&all[body]) != 1) return false;  // PCM only
      w->channels = le16(&all[body + 2]);
      w->rate = le32(&all[body + 4]);
      w->bits = le16(&all[body + 14]);
      format = true;
    } else if (all.compare(at, 4, "data") == 0) {
      w->data.assign(all.begin() + body, all.begin() + body + size);
      data = true;
    }
    at = body + size + (size & 1);
  }
  if (!format || !data) return false;
  if (w->channels < 1 || w->channels > 2 || (w->bits != 8 && w->bits != 16) || w->rate < 1000 || w->rate > 192000)
    return false;
  const size_t frame = w->channels * w->bits / 8;
  w->data.resize(w->data.size() / frame * frame);
  return !w->data.empty();
}

// The few ALSA calls the player makes.
struct Alsa {
  void* lib = nullptr;
  int (*open)(void**, const char*, int, int) = nullptr;
  int (*setParams)(void*, int, int, unsigned, unsigned, int, unsigned) = nullptr;
  long (*writei)(void*, const void*, unsigned long) = nullptr;
  int (*recover)(void*, int, int) = nullptr;
  int (*drain)(void*) = nullptr;
  int (*drop)(void*) = nullptr;
  int (*close)(void*) = nullptr;
  bool ok = false;
};

void quiet(const char*, int, const char*, int, const char*, ...) {}

const Alsa& alsa() {
  static Alsa a = [] {
    Alsa l;
    l.lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!l.lib) return l;
    l.open = reinterpret_cast<decltype(l.open)>(dlsym(l.lib, "snd_pcm_open"));
    l.setParams = reinterpret_cast<decltype(l.setParams)>(dlsym(l.lib, "snd_pcm_set_params"));
    l.writei = reinterpret_cast<decltype(l.writei)>(dlsym(l.lib, "snd_pcm_writei"));
    l.recover = reinterpret_cast<decltype(l.recover)>(dlsym(l.lib, "snd_pcm_recover"));
    l.drain = reinterpret_cast<decltype(l.drain)>(dlsym(l.lib, "snd_pcm_drain"));
    l.drop = reinterpret_cast<decltype(l.drop)>(dlsym(l.lib, "snd_pcm_drop"));
    l.close = reinterpret_cast<decltype(l.close)>(dlsym(l.lib, "snd_pcm_close"));
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(l.lib, "snd_lib_error_set_handler"));
    if (setHandler) setHandler(&quiet);  // no device is no news for the user's terminal
    l.ok = l.open && l.setParams && l.writei && l.recover && l.drain && l.drop && l.close;
    return l;
  }();
  return a;
}

constexpr int kPlayback = 0, kInterleaved = 3, kFormatU8 = 1, kFormatS16LE = 2;

struct Player {
  std::mutex m;
  std::condition_variable cv;  // the stop, and a sound's end
  std::thread thread;
  bool stop = false;
  unsigned long begun = 0, ended = 0;  // sounds handed to the player, and the last one over
  HANDLE beginEvent = nullptr;         // set as each sound begins (tests)
  std::atomic<bool> playing{false};
};
Player& player() {
  static auto* p = new Player;
  return *p;
}

bool stopped() {
  std::lock_guard<std::mutex> g(player().m);
  return player().stop;
}

// Plays the sound (once, or until stopped when looped); without a device
// the sound keeps its place as long as it would play (a looped one until
// its stop), so that the calls answer alike.
void play(const Wave& w, bool loop) {
  const Alsa& a = alsa();
  void* pcm = nullptr;
  bool device = a.ok && a.open(&pcm, "default", kPlayback, 0) == 0;
  if (device &&
      a.setParams(pcm, w.bits == 8 ? kFormatU8 : kFormatS16LE, kInterleaved, w.channels, w.rate, 1, 200000) != 0) {
    a.close(pcm);
    device = false;
  }
  if (!device) {
    std::unique_lock<std::mutex> g(player().m);
    const auto stop = [] { return player().stop; };
    if (loop) player().cv.wait(g, stop);
    else
      player().cv.wait_for(g, std::chrono::milliseconds(w.data.size() * 8000 / (w.channels * w.bits) / w.rate), stop);
    return;
  }
  const size_t frame = w.channels * w.bits / 8, chunk = w.rate / 20;  // 50 ms a write
  const size_t frames = w.data.size() / frame;
  bool broken = false;
  do {
    for (size_t at = 0; at < frames && !broken && !stopped();) {
      const size_t n = std::min(chunk, frames - at);
      long r = a.writei(pcm, w.data.data() + at * frame, n);
      if (r < 0) r = a.recover(pcm, static_cast<int>(r), 1) == 0 ? 0 : -1;
      if (r < 0) broken = true;
      else at += static_cast<size_t>(r);
    }
  } while (loop && !broken && !stopped());
  if (stopped() || broken) a.drop(pcm);
  else a.drain(pcm);
  a.close(pcm);
}

void stopPlaying() {
  Player& p = player();
  {
    std::lock_guard<std::mutex> g(p.m);
    p.stop = true;
  }
  p.cv.notify_all();
  if (p.thread.joinable()) p.thread.join();
  p.playing = false;
}

std::mutex g_calls;  // one call at a time starts or stops the player

}  // namespace

BOOL PlaySoundA(LPCSTR name, HMODULE, DWORD flags) {
  Player& p = player();
  unsigned long mine;
  {
    std::lock_guard<std::mutex> calls(g_calls);
    if (!name || (flags & SND_PURGE)) {
      stopPlaying();
      return TRUE;
    }
    if (flags & (SND_MEMORY | SND_ALIAS)) return FALSE;
    if ((flags & SND_NOSTOP) && p.playing) return FALSE;
    auto w = std::make_shared<Wave>();
    if (!*name || !readWave(platform::NativePath(name), w.get())) return FALSE;
    stopPlaying();
    HANDLE begin;
    {
      std::lock_guard<std::mutex> g(p.m);
      p.stop = false;
      mine = ++p.begun;
      begin = p.beginEvent;
    }
    const bool loop = (flags & SND_LOOP) && (flags & SND_ASYNC);
    p.playing = true;
    p.thread = std::thread([w, loop, mine, begin] {
      if (begin) SetEvent(begin);
      play(*w, loop);
      Player& p = player();
      p.playing = false;
      {
        std::lock_guard<std::mutex> g(p.m);
        p.ended = mine;
      }
      p.cv.notify_all();
    });
    if (flags & SND_ASYNC) return TRUE;
  }
  // A synchronous sound plays on the player too, the call waiting for its
  // end without the call lock: a stop or a new sound from another thread
  // ends it at once.
  std::unique_lock<std::mutex> g(p.m);
  p.cv.wait(g, [&] { return p.ended >= mine; });
  return TRUE;
}

void PlatformSoundSetBeginEvent(HANDLE event) {
  std::lock_guard<std::mutex> g(player().m);
  player().beginEvent = event;
}

BOOL sndPlaySoundA(LPCSTR name, UINT flags) { return PlaySoundA(name, nullptr, flags | (name ? SND_FILENAME : 0)); }

BOOL PlatformSoundPlaying() { return player().playing ? TRUE : FALSE; }

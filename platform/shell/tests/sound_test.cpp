// Sounds of WAV files: the file read and checked, a looped sound that keeps
// playing until it is stopped, and the stops. Whether the machine has a
// sound device or not, the calls answer the same.
#include "platform/sound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

#include "platform/base/tests/temp_folder.h"

namespace {

void put16(std::string& s, uint16_t v) { s += char(v & 0xFF), s += char(v >> 8); }
void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}

// A RIFF WAVE file of the given format with `frames` frames of silence.
std::string Wave(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t frames) {
  std::string fmt, data(frames * channels * bits / 8, bits == 8 ? char(0x80) : 0);
  put16(fmt, format);
  put16(fmt, channels);
  put32(fmt, rate);
  put32(fmt, rate * channels * bits / 8);
  put16(fmt, uint16_t(channels * bits / 8));
  put16(fmt, bits);
  std::string s = "RIFF";
  put32(s, uint32_t(4 + 8 + fmt.size() + 8 + data.size() + 8 + 2));
  s += "WAVE";
  s += "LIST";  // a chunk the player steps over
  put32(s, 2);
  s += "ab";
  s += "fmt ";
  put32(s, uint32_t(fmt.size()));
  s += fmt;
  s += "data";
  put32(s, uint32_t(data.size()));
  s += data;
  return s;
}

class Sound : public ::testing::Test {
 protected:
  void TearDown() override { PlaySound(nullptr, nullptr, 0); }
  std::string Write(const char* name, const std::string& bytes) {
    const std::string path = folder_.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  suitepaths::TempFolder folder_{"sound-test"};
};

}  // namespace

TEST_F(Sound, FilesThatAreNoPcmWaveAreRefusedAndStopNothing) {
  const std::string good = Write("good.wav", Wave(1, 1, 8000, 16, 80));
  std::string cut = Wave(1, 2, 22050, 16, 100);
  cut.resize(cut.size() - 50);  // the data chunk runs past the end
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "hello, this is no sound at all"},
      {"compressed", Wave(2, 1, 8000, 4, 80)},
      {"24 bits", Wave(1, 1, 8000, 24, 80)},
      {"six channels", Wave(1, 6, 8000, 16, 80)},
      {"no samples", Wave(1, 1, 8000, 16, 0)},
      {"cut", cut},
  };
  ASSERT_TRUE(PlaySound(good.c_str(), nullptr, SND_ASYNC | SND_LOOP | SND_FILENAME));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("bad.wav", c.bytes);
    EXPECT_FALSE(PlaySound(path.c_str(), nullptr, SND_ASYNC | SND_FILENAME));
    EXPECT_FALSE(sndPlaySound(path.c_str(), SND_ASYNC));
    EXPECT_TRUE(PlatformSoundPlaying());  // the looped sound goes on
  }
  EXPECT_FALSE(PlaySound((folder_.path() + "/missing.wav").c_str(), nullptr, SND_FILENAME));
  EXPECT_FALSE(PlaySound("", nullptr, SND_FILENAME));
  EXPECT_FALSE(PlaySound("SystemAsterisk", nullptr, SND_ALIAS));
  EXPECT_TRUE(PlatformSoundPlaying());
}

TEST_F(Sound, ALoopPlaysUntilItIsStoppedAndAOneOffEndsByItself) {
  const std::string tone = Write("tone.wav", Wave(1, 2, 44100, 16, 441));  // 10 ms
  const std::string click = Write("click.wav", Wave(1, 1, 11025, 8, 110));
  // each way of stopping a loop ends its thread before the call returns
  struct Stop {
    const char* name;
    BOOL (*stop)();
  } stops[] = {
      {"null name", [] { return PlaySound(nullptr, nullptr, 0); }},
      {"purge", [] { return PlaySound("x.wav", nullptr, SND_PURGE); }},
      {"null sndPlaySound", [] { return sndPlaySound(nullptr, 0); }},
  };
  for (const Stop& s : stops) {
    SCOPED_TRACE(s.name);
    ASSERT_TRUE(PlaySound(tone.c_str(), nullptr, SND_ASYNC | SND_LOOP | SND_FILENAME));
    EXPECT_TRUE(PlatformSoundPlaying());
    // a sound asked not to stop another fails while the loop plays
    EXPECT_FALSE(PlaySound(click.c_str(), nullptr, SND_ASYNC | SND_NOSTOP | SND_FILENAME));
    EXPECT_TRUE(s.stop());
    EXPECT_FALSE(PlatformSoundPlaying());
  }
  // a new sound takes the loop's place
  ASSERT_TRUE(sndPlaySound(tone.c_str(), SND_ASYNC | SND_LOOP));
  ASSERT_TRUE(PlaySound(click.c_str(), nullptr, SND_FILENAME));  // waits for its end
  EXPECT_FALSE(PlatformSoundPlaying());
  // stopping when nothing plays is fine
  EXPECT_TRUE(PlaySound(nullptr, nullptr, 0));
}

TEST_F(Sound, ASoundPlayedToItsEndStopsAtOnceForAnotherThread) {
  const std::string slow = Write("slow.wav", Wave(1, 1, 1000, 8, 60000));  // a minute
  const std::string tone = Write("tone.wav", Wave(1, 2, 44100, 16, 441));
  HANDLE begun = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE returned = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  PlatformSoundSetBeginEvent(begun);
  struct Stop {
    const char* name;
    BOOL (*stop)(const std::string& other);
    bool playsOn;
  } stops[] = {
      {"null name", [](const std::string&) { return PlaySound(nullptr, nullptr, 0); }, false},
      {"a new sound", [](const std::string& other) { return PlaySound(other.c_str(), nullptr, SND_ASYNC | SND_LOOP); },
       true},
  };
  for (const Stop& s : stops) {
    SCOPED_TRACE(s.name);
    ResetEvent(begun);
    ResetEvent(returned);
    BOOL played = FALSE;
    std::thread waiting([&] {
      played = PlaySound(slow.c_str(), nullptr, SND_FILENAME);
      SetEvent(returned);
    });
    ASSERT_EQ(WaitForSingleObject(begun, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(PlatformSoundPlaying());
    EXPECT_FALSE(PlaySound(tone.c_str(), nullptr, SND_ASYNC | SND_NOSTOP)) << "the waiting sound plays";
    std::thread stopping([&] { EXPECT_TRUE(s.stop(tone)); });
    EXPECT_EQ(WaitForSingleObject(returned, 10000), WAIT_OBJECT_0) << "the wait ends with the sound";
    stopping.join();
    waiting.join();
    EXPECT_TRUE(played);
    EXPECT_EQ(PlatformSoundPlaying(), s.playsOn ? TRUE : FALSE);
    PlaySound(nullptr, nullptr, 0);
  }
  PlatformSoundSetBeginEvent(nullptr);
  CloseHandle(begun);
  CloseHandle(returned);
}

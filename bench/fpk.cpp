// Archive reading speed: ZLC2 decoding against zlib's inflate of the same bytes, and stored reads
// against plain file reads of the same bytes. Prints the ratios at the end, taken from the runs
// that time both ways in turns by the process's CPU time.
#include "base/fpk.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/interleave.h"
#include "platform/system/file.h"
#include "tools/fpk_writer.h"

namespace {

constexpr size_t kDataSize = 8 << 20;

// Game-like data: scenario text (Shift-JIS words and markup), table lines, and picture rows with
// runs and gradients.
std::string GameLikeData() {
  std::mt19937 rng(1);
  static const char* const kWords[] = {"\x82\xa0\x82\xe8\x82\xaa\x82\xc6\x82\xa4",
                                       "\x8e\x84\x82\xcd",
                                       "\x81\x41",
                                       "\x81\x42\r\n",
                                       "$c0",
                                       "flag",
                                       " 20 ",
                                       "\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57",
                                       "name",
                                       "\x96\xbe\x93\xfa",
                                       "bg_0012.png",
                                       "voice\\v0123.ogg"};
  std::string out;
  out.reserve(kDataSize);
  while (out.size() < kDataSize) {
    if (rng() % 3) {
      for (int i = 0; i < 200; ++i) out += kWords[rng() % 12];
    } else {
      uint8_t px = static_cast<uint8_t>(rng());
      for (int i = 0; i < 2400; ++i) {
        if (rng() % 8 == 0) px = static_cast<uint8_t>(px + rng() % 5);
        out.push_back(static_cast<char>(px));
      }
    }
  }
  out.resize(kDataSize);
  return out;
}

struct Fixture {
  Fixture() {
    data = GameLikeData();
    dir = std::filesystem::temp_directory_path() / ("bench-fpk-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    std::vector<fpk::MemberInput> members = {{"packed.dat", data, fpk::Packing::kZlc2},
                                             {"stored.dat", data, fpk::Packing::kStored}};
    std::string archive_bytes, error;
    std::vector<fpk::MemberReport> report;
    if (!fpk::BuildArchive(members, {}, &archive_bytes, &report, &error)) std::fprintf(stderr, "%s\n", error.c_str());
    zlc2_size = report[0].packed_size;
    archive = (dir / "bench.fpk").string();
    plain = (dir / "plain.dat").string();
    std::ofstream(archive, std::ios::binary)
        .write(archive_bytes.data(), static_cast<std::streamsize>(archive_bytes.size()));
    std::ofstream(plain, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    uLongf bound = compressBound(data.size());
    deflated.resize(bound);
    compress2(reinterpret_cast<Bytef*>(deflated.data()), &bound, reinterpret_cast<const Bytef*>(data.data()),
              data.size(), Z_DEFAULT_COMPRESSION);
    deflated.resize(bound);
    std::printf("data %zu bytes; ZLC2 %zu bytes (%.1f%%); deflate %zu bytes (%.1f%%)\n", data.size(), zlc2_size,
                100.0 * zlc2_size / data.size(), deflated.size(), 100.0 * deflated.size() / data.size());
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string data;
  std::filesystem::path dir;
  std::string archive, plain, deflated;
  size_t zlc2_size = 0;
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

void BM_Zlc2Decode(benchmark::State& state) {
  Fixture& f = Data();
  std::string out(f.data.size(), '\0');
  CFPK reader;
  reader.Create(f.archive.c_str());
  reader.Open("packed.dat");
  for (auto _ : state) {
    reader.Seek(0, 0);
    int32_t n = reader.Read(out.data(), static_cast<int32_t>(out.size()));
    if (n != static_cast<int32_t>(out.size())) state.SkipWithError("short read");
    benchmark::DoNotOptimize(out.data());
  }
  if (out != f.data) state.SkipWithError("ZLC2 bytes differ");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.data.size()));
}
BENCHMARK(BM_Zlc2Decode)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state) {
  Fixture& f = Data();
  std::string out(f.data.size(), '\0');
  for (auto _ : state) {
    z_stream z = {};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef*>(f.deflated.data());
    z.avail_in = static_cast<uInt>(f.deflated.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
    inflateEnd(&z);
    benchmark::DoNotOptimize(out.data());
  }
  if (out != f.data) state.SkipWithError("inflated bytes differ");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.data.size()));
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

// The same bytes through the archive's stored member and through a plain file, in reads of
// state.range(0) bytes.
void BM_StoredRead(benchmark::State& state) {
  Fixture& f = Data();
  const int32_t step = static_cast<int32_t>(state.range(0));
  std::string out(f.data.size(), '\0');
  CFPK reader;
  reader.Create(f.archive.c_str());
  for (auto _ : state) {
    reader.Open("stored.dat");
    int64_t done = 0;
    for (int32_t n; done < static_cast<int64_t>(out.size()) && (n = reader.Read(out.data() + done, step)) > 0;)
      done += n;
    reader.Close();
    benchmark::DoNotOptimize(out.data());
  }
  if (out != f.data) state.SkipWithError("stored bytes differ");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.data.size()));
}
BENCHMARK(BM_StoredRead)->Arg(4096)->Arg(65536)->Arg(kDataSize)->Unit(benchmark::kMillisecond);

void BM_PlainFileRead(benchmark::State& state) {
  Fixture& f = Data();
  const int64_t step = state.range(0);
  std::string out(f.data.size(), '\0');
  for (auto _ : state) {
    plat::File file;
    file.Open(f.plain.c_str(), plat::OpenMode::kOpenExisting, false);
    int64_t done = 0;
    for (int64_t n; done < static_cast<int64_t>(out.size()) &&
                    (n = file.Read(out.data() + done, std::min<int64_t>(step, out.size() - done))) > 0;) {
      done += n;
    }
    benchmark::DoNotOptimize(out.data());
  }
  if (out != f.data) state.SkipWithError("plain bytes differ");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.data.size()));
}
BENCHMARK(BM_PlainFileRead)->Arg(4096)->Arg(65536)->Arg(kDataSize)->Unit(benchmark::kMillisecond);

// The interleaved pairs' times, by label, for the ratios printed at the end.
std::map<std::string, bench::PairTimes>& Pairs() {
  static std::map<std::string, bench::PairTimes> pairs;
  return pairs;
}

void BM_Zlc2AndZlib_Interleaved(benchmark::State& state) {
  Fixture& f = Data();
  std::string zlc2_out(f.data.size(), '\0'), zlib_out(f.data.size(), '\0');
  CFPK reader;
  reader.Create(f.archive.c_str());
  reader.Open("packed.dat");
  bool short_read = false, inflate_failed = false;
  const bench::PairTimes times = bench::Interleave(
      state,
      [&] {
        reader.Seek(0, 0);
        short_read |= reader.Read(zlc2_out.data(), static_cast<int32_t>(zlc2_out.size())) !=
                      static_cast<int32_t>(zlc2_out.size());
        benchmark::DoNotOptimize(zlc2_out.data());
      },
      [&] {
        z_stream z = {};
        inflateInit(&z);
        z.next_in = reinterpret_cast<Bytef*>(f.deflated.data());
        z.avail_in = static_cast<uInt>(f.deflated.size());
        z.next_out = reinterpret_cast<Bytef*>(zlib_out.data());
        z.avail_out = static_cast<uInt>(zlib_out.size());
        inflate_failed |= inflate(&z, Z_FINISH) != Z_STREAM_END;
        inflateEnd(&z);
        benchmark::DoNotOptimize(zlib_out.data());
      });
  Pairs()["zlc2"] = times;
  state.counters["zlc2_ms"] = times.first_ms;
  state.counters["zlib_ms"] = times.second_ms;
  if (short_read || zlc2_out != f.data) state.SkipWithError("ZLC2 bytes differ");
  if (inflate_failed || zlib_out != f.data) state.SkipWithError("inflated bytes differ");
}
BENCHMARK(BM_Zlc2AndZlib_Interleaved)->Unit(benchmark::kMillisecond);

// The stored member and the plain file in turns, in reads of state.range(0) bytes.
void BM_StoredAndPlain_Interleaved(benchmark::State& state) {
  Fixture& f = Data();
  const int64_t step = state.range(0);
  std::string stored_out(f.data.size(), '\0'), plain_out(f.data.size(), '\0');
  CFPK reader;
  reader.Create(f.archive.c_str());
  const bench::PairTimes times = bench::Interleave(
      state,
      [&] {
        reader.Open("stored.dat");
        int64_t done = 0;
        for (int32_t n; done < static_cast<int64_t>(stored_out.size()) &&
                        (n = reader.Read(stored_out.data() + done, static_cast<int32_t>(step))) > 0;)
          done += n;
        reader.Close();
        benchmark::DoNotOptimize(stored_out.data());
      },
      [&] {
        plat::File file;
        file.Open(f.plain.c_str(), plat::OpenMode::kOpenExisting, false);
        int64_t done = 0;
        for (int64_t n;
             done < static_cast<int64_t>(plain_out.size()) &&
             (n = file.Read(plain_out.data() + done, std::min<int64_t>(step, plain_out.size() - done))) > 0;) {
          done += n;
        }
        benchmark::DoNotOptimize(plain_out.data());
      });
  Pairs()["stored/" + std::to_string(step)] = times;
  state.counters["stored_ms"] = times.first_ms;
  state.counters["plain_ms"] = times.second_ms;
  if (stored_out != f.data || plain_out != f.data) state.SkipWithError("read bytes differ");
}
BENCHMARK(BM_StoredAndPlain_Interleaved)->Arg(4096)->Arg(65536)->Arg(kDataSize)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\n");
  // Process CPU time of the two ways run in turns: a loaded machine slows both alike.
  for (const auto& [label, times] : Pairs()) {
    if (label == "zlc2") {
      std::printf("zlib inflate time / ZLC2 decoding time (aim >= 4): %.2f (%.2f ms vs %.2f ms, CPU, interleaved)\n",
                  times.Ratio(), times.second_ms, times.first_ms);
    } else {
      std::printf(
          "plain read time / stored read time, reads of %s bytes (aim >= 0.83): %.2f (%.2f ms vs %.2f ms, CPU, "
          "interleaved)\n",
          label.c_str() + 7, times.Ratio(), times.second_ms, times.first_ms);
    }
  }
  benchmark::Shutdown();
  return 0;
}

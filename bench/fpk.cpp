// Archive reading speed: ZLC2 decoding against zlib's inflate of the same bytes, and stored reads
// against plain file reads of the same bytes. Prints the ratios at the end.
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

#include "platform/system/file.h"
#include "tools/fpk_writer.h"

namespace {

// 8 << 20 is 8,388,608 bytes, the size of every buffer below and the largest read step. main's
// label "8388608" must equal it so that BM_StoredRead/8388608 and BM_PlainFileRead/8388608 pair
// up.
constexpr size_t kDataSize = 8 << 20;

// Game-like data: scenario text (Shift-JIS words and markup), table lines, and picture rows with
// runs and gradients.
std::string GameLikeData() {
  // A fixed seed makes the data, and so both compressed sizes, the same on every run.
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
    // rng() % 3 is nonzero two times in three, so about two thirds of the chunks are 200 words of
    // text and one third are 2400-byte picture rows.
    if (rng() % 3) {
      // The bound 12 equals the number of entries in kWords, so a new word needs this bound raised
      // too.
      for (int i = 0; i < 200; ++i) out += kWords[rng() % 12];
    } else {
      // Each picture chunk starts from a random byte. About one byte in eight steps it up by 0 to
      // 4, wrapping past 255 through the uint8_t cast, which gives long runs and slow gradients.
      uint8_t px = static_cast<uint8_t>(rng());
      for (int i = 0; i < 2400; ++i) {
        if (rng() % 8 == 0) px = static_cast<uint8_t>(px + rng() % 5);
        out.push_back(static_cast<char>(px));
      }
    }
  }
  // The last chunk overshoots the loop bound by up to one whole chunk, so the string is cut back
  // to exactly kDataSize.
  out.resize(kDataSize);
  return out;
}

// Built once and shared by all benchmarks: the raw data, an archive holding it twice (ZLC2 and
// stored), a plain file of the same bytes and a zlib stream of them. The temporary folder goes on
// destruction.
struct Fixture {
  Fixture() {
    data = GameLikeData();
    // A random suffix keeps runs that happen at the same time from sharing or deleting each
    // other's folder.
    dir = std::filesystem::temp_directory_path() / ("bench-fpk-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    // The order matters: report[0] is read below as the ZLC2 member's packed size, and the
    // benchmarks open these members by these names.
    std::vector<fpk::MemberInput> members = {{"packed.dat", data, fpk::Packing::kZlc2},
                                             {"stored.dat", data, fpk::Packing::kStored}};
    std::string archive_bytes, error;
    std::vector<fpk::MemberReport> report;
    if (!fpk::BuildArchive(members, {}, &archive_bytes, &report, &error)) std::fprintf(stderr, "%s\n", error.c_str());
    zlc2_size = report[0].packed_size;
    archive = (dir / "bench.fpk").string();
    plain = (dir / "plain.dat").string();
    // Each temporary ofstream is flushed and closed at the end of its statement, so both files are
    // complete before any benchmark reads them.
    std::ofstream(archive, std::ios::binary)
        .write(archive_bytes.data(), static_cast<std::streamsize>(archive_bytes.size()));
    std::ofstream(plain, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    // compressBound gives the worst-case output size. compress2 then lowers bound to the bytes it
    // actually wrote, and the second resize trims deflated to that.
    uLongf bound = compressBound(data.size());
    deflated.resize(bound);
    compress2(reinterpret_cast<Bytef*>(deflated.data()), &bound, reinterpret_cast<const Bytef*>(data.data()),
              data.size(), Z_DEFAULT_COMPRESSION);
    deflated.resize(bound);
    // Percentages are the compressed size over the raw size; for example, 2,097,152 of 8,388,608
    // bytes prints 25.0%.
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

// The function-local static is built on first use, before the timed loop of whichever benchmark
// runs first, and is destroyed at exit after all benchmarks.
Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

// The reader is created and opened once, and each pass reads from Seek(0, 0), so the timed loop
// holds only the full-length decode.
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
  // The output is checked once, after timing, against the original data, so a wrong decode cannot
  // pass as a fast one.
  if (out != f.data) state.SkipWithError("ZLC2 bytes differ");
  // Throughput counts decoded bytes, not packed bytes, so this benchmark and BM_ZlibInflate report
  // on the same scale.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.data.size()));
}
BENCHMARK(BM_Zlc2Decode)->Unit(benchmark::kMillisecond);

// A fresh z_stream each pass means the time includes inflateInit and inflateEnd as well as the
// single Z_FINISH call that decodes the whole stream.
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
    // With avail_out equal to the full data size, one Z_FINISH call must reach Z_STREAM_END. Any
    // other result marks the run as failed.
    if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
    inflateEnd(&z);
    benchmark::DoNotOptimize(out.data());
  }
  if (out != f.data) state.SkipWithError("inflated bytes differ");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.data.size()));
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

// Both decoders in turn within each iteration, timed by this process's processor time, so that
// both meet the same machine load; the ratio printed at the end comes from this one.
void BM_Zlc2AndZlib_Interleaved(benchmark::State& state) {
  Fixture& f = Data();
  std::string out(f.data.size(), '\0');
  CFPK reader;
  reader.Create(f.archive.c_str());
  reader.Open("packed.dat");
  // These are the clock() tick totals for each decoder over all iterations, converted to
  // milliseconds only at the end.
  double zlc2 = 0, zlib = 0;
  for (auto _ : state) {
    // std::clock measures this process's processor time, so waiting for a busy machine counts for
    // neither decoder.
    const std::clock_t t0 = std::clock();
    reader.Seek(0, 0);
    if (reader.Read(out.data(), static_cast<int32_t>(out.size())) != static_cast<int32_t>(out.size()))
      state.SkipWithError("short read");
    benchmark::DoNotOptimize(out.data());
    const std::clock_t t1 = std::clock();
    z_stream z = {};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef*>(f.deflated.data());
    z.avail_in = static_cast<uInt>(f.deflated.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
    inflateEnd(&z);
    benchmark::DoNotOptimize(out.data());
    const std::clock_t t2 = std::clock();
    zlc2 += static_cast<double>(t1 - t0);
    zlib += static_cast<double>(t2 - t1);
  }
  // kAvgIterations divides by the iteration count. For example, 1,200,000 ticks at CLOCKS_PER_SEC
  // 1,000,000 over 40 iterations shows 30 ms per decode.
  state.counters["zlc2_cpu_ms"] =
      benchmark::Counter(zlc2 * 1000.0 / CLOCKS_PER_SEC, benchmark::Counter::kAvgIterations);
  state.counters["zlib_cpu_ms"] =
      benchmark::Counter(zlib * 1000.0 / CLOCKS_PER_SEC, benchmark::Counter::kAvgIterations);
  // Totals are used directly because the iteration counts cancel. The ratio is 0 when ZLC2 took no
  // measurable time, which avoids dividing by zero. RatioReporter keeps only runs that carry this
  // counter.
  state.counters["ratio"] = zlc2 > 0 ? zlib / zlc2 : 0;
}
// MinTime(2.0) keeps the benchmark running for at least two seconds, so the clock() totals, whose
// tick can be coarse, span many decodes.
BENCHMARK(BM_Zlc2AndZlib_Interleaved)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same bytes through the archive's stored member and through a plain file, in reads of
// state.range(0) bytes.
void BM_StoredRead(benchmark::State& state) {
  Fixture& f = Data();
  // The read step comes from the Arg values below: 4096, 65536, or the whole kDataSize in one
  // call.
  const int32_t step = static_cast<int32_t>(state.range(0));
  std::string out(f.data.size(), '\0');
  CFPK reader;
  reader.Create(f.archive.c_str());
  for (auto _ : state) {
    // Opening and closing inside the loop means each pass also times opening the member, as
    // BM_PlainFileRead opens its file each pass.
    reader.Open("stored.dat");
    int64_t done = 0;
    // The loop stops once the buffer is full or Read returns 0 or less.
    for (int32_t n; done < static_cast<int64_t>(out.size()) && (n = reader.Read(out.data() + done, step)) > 0;)
      done += n;
    reader.Close();
    benchmark::DoNotOptimize(out.data());
  }
  if (out != f.data) state.SkipWithError("stored bytes differ");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.data.size()));
}
// These Arg values produce names such as BM_StoredRead/4096, which main pairs by string with
// BM_PlainFileRead.
BENCHMARK(BM_StoredRead)->Arg(4096)->Arg(65536)->Arg(kDataSize)->Unit(benchmark::kMillisecond);

void BM_PlainFileRead(benchmark::State& state) {
  Fixture& f = Data();
  const int64_t step = state.range(0);
  std::string out(f.data.size(), '\0');
  for (auto _ : state) {
    // The file object is constructed and opened afresh in each pass.
    plat::File file;
    file.Open(f.plain.c_str(), plat::OpenMode::kOpenExisting, false);
    int64_t done = 0;
    // Each read is capped at the bytes still missing, so the last read never runs past the buffer.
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

// Passes every run on to the normal console output, and keeps what main needs for the ratios
// afterwards: the time per benchmark name and the counters of the run that has a ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions the mean stands for the benchmark.
    for (const Run& r : runs) {
      // Only plain iterations and the mean aggregate are kept; median and stddev rows share the
      // run name and would otherwise overwrite the time.
      if (r.run_type == Run::RT_Iteration || r.aggregate_name == "mean")
        times_[r.run_name.str()] = r.GetAdjustedRealTime();
      // Only BM_Zlc2AndZlib_Interleaved sets a ratio counter, so only its counters are kept.
      if (r.counters.count("ratio") && r.run_type == Run::RT_Iteration) counters_[r.run_name.str()] = r.counters;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintInterleaved() {
    for (const auto& [name, c] : counters_) {
      // at() finds all three keys here because the interleaved benchmark sets ratio, zlib_cpu_ms
      // and zlc2_cpu_ms together.
      std::printf("zlib inflate / ZLC2 decoding, processor time interleaved (aim >= 4): %.2f (%.2f ms vs %.2f ms)\n",
                  static_cast<double>(c.at("ratio")), static_cast<double>(c.at("zlib_cpu_ms")),
                  static_cast<double>(c.at("zlc2_cpu_ms")));
    }
  }
  // Prints slow over fast. For example, 30 ms for BM_ZlibInflate and 12 ms for BM_Zlc2Decode
  // prints 2.50. Nothing is printed if either benchmark was filtered out or if fast's time is 0.
  void PrintRatio(const char* label, const std::string& slow, const std::string& fast) {
    if (times_.count(slow) && times_.count(fast) && times_[fast] > 0) {
      std::printf("%s: %.2f\n", label, times_[slow] / times_[fast]);
    }
  }

 private:
  // Time per iteration, by run name, in each benchmark's unit.
  std::map<std::string, double> times_;
  std::map<std::string, benchmark::UserCounters> counters_;
};

}  // namespace

// A custom reporter is used in place of BENCHMARK_MAIN so the ratios can be printed after every
// run has finished.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Any argument the library did not take ends the program before the fixture's files are made.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  reporter.PrintRatio("zlib inflate time / ZLC2 decoding time (aim >= 1.5)", "BM_ZlibInflate", "BM_Zlc2Decode");
  reporter.PrintInterleaved();
  // These strings must match the Arg values of the two read benchmarks; 8388608 is kDataSize.
  for (const char* step : {"4096", "65536", "8388608"}) {
    std::string label = std::string("plain read time / stored read time, reads of ") + step + " bytes (aim >= 0.83)";
    reporter.PrintRatio(label.c_str(), std::string("BM_PlainFileRead/") + step, std::string("BM_StoredRead/") + step);
  }
  benchmark::Shutdown();
  return 0;
}

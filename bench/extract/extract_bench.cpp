// Extracting 100 frames of a 1280 x 720 video as BMP files, pictoreel-cli against ffmpeg,
// each run as a whole process in the same run of this program:
//  - frames 0-99 of a Motion JPEG file against `ffmpeg -i FILE -frames:v 100 out_%d.bmp`;
//  - frames 200-299 of an MPEG-4 file with a key frame every 250 frames against
//    `ffmpeg -ss` with accurate seeking (the default when -ss comes before -i).
// The ratios of the mean times are printed at the end.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path workFolder = fs::temp_directory_path() / "pictoreel_extract_bench";
const std::string mjpegFile = (workFolder / "mjpeg.avi").string();
const std::string mpeg4File = (workFolder / "mpeg4.avi").string();
const std::string outFolder = (workFolder / "out").string();

std::map<std::string, double> meanSeconds;

void runOrThrow(const std::string &command)
{
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

void makeFixtures()
{
    fs::create_directories(workFolder);
    const std::string source = "ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=25 ";
    runOrThrow(source + "-frames:v 100 -c:v mjpeg -q:v 3 " + mjpegFile);
    runOrThrow(source + "-frames:v 300 -c:v mpeg4 -q:v 3 -g 250 " + mpeg4File);
}

void timeCommand(benchmark::State &state, const std::string &name, const std::string &command)
{
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(outFolder);
        fs::create_directories(outFolder);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        runOrThrow(command);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    meanSeconds[name] = total / double(state.iterations());
}

struct Contender
{
    const char *name;
    std::string command;
};

// Peer and ours alternate, so a change of machine load hits both alike.
std::vector<Contender> contenders()
{
    const std::string cli = std::string(PICTOREEL_CLI) + " extract ";
    const std::string ffmpeg = "ffmpeg -v error -y ";
    return {
        {"mjpeg ffmpeg",
         ffmpeg + "-i " + mjpegFile + " -frames:v 100 " + outFolder + "/out_%d.bmp"},
        {"mjpeg pictoreel",
         cli + mjpegFile + " --from 0 --to 100 --format bmp " + outFolder + "/out 2>/dev/null"},
        // Frame 200 at 25 frames per second starts at 8 s.
        {"mpeg4 ffmpeg",
         ffmpeg + "-ss 8 -i " + mpeg4File + " -frames:v 100 " + outFolder + "/out_%d.bmp"},
        {"mpeg4 pictoreel",
         cli + mpeg4File + " --from 200 --to 300 --format bmp " + outFolder + "/out 2>/dev/null"},
    };
}

void printRatio(const char *title, const std::string &ours, const std::string &peer, double goal)
{
    if (!meanSeconds.count(ours) || !meanSeconds.count(peer))
        return;
    const double ratio = meanSeconds[ours] / meanSeconds[peer];
    std::printf("%s: pictoreel-cli / ffmpeg = %.2fx (goal at most %.1fx)\n", title, ratio, goal);
}

} // namespace

int main(int argc, char **argv)
{
    makeFixtures();
    for (const Contender &contender : contenders())
        benchmark::RegisterBenchmark(contender.name,
                                     [contender](benchmark::State &state) {
                                         timeCommand(state, contender.name, contender.command);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatio("MJPEG 1280x720, frames 0-99 as BMP", "mjpeg pictoreel", "mjpeg ffmpeg", 1.3);
    printRatio("MPEG-4 1280x720 (key frame every 250), frames 200-299 as BMP", "mpeg4 pictoreel",
               "mpeg4 ffmpeg", 1.5);
    fs::remove_all(workFolder);
    return 0;
}

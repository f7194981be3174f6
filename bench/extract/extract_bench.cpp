// Extracting frames as BMP files into a memory-backed folder (/dev/shm where there is one),
// pictoreel-cli against ffmpeg, each run as a whole process, the two in turn (A B A B):
//  - frames 0-99 of a 1280 x 720 Motion JPEG file against `ffmpeg -i FILE -frames:v 100`;
//  - frames 200-299 of a 1280 x 720 MPEG-4 file with a key frame every 250 frames against
//    `ffmpeg -ss` with accurate seeking (the default when -ss comes before -i);
//  - frames 0-149 of a 1920 x 1080 H.264 file with B-frames against `ffmpeg -frames:v 150`.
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

// Disk writes vary far more than decoding does; the frames stay in memory.
const fs::path workFolder
    = (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path())
    / "pictoreel_extract_bench";
const std::string mjpegFile = (workFolder / "mjpeg.avi").string();
const std::string mpeg4File = (workFolder / "mpeg4.avi").string();
const std::string h264File = (workFolder / "h264.avi").string();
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
    runOrThrow("ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v 150 "
               "-c:v libx264 -preset veryfast -crf 23 -bf 2 -pix_fmt yuv420p "
               + h264File);
}

double secondsOf(const std::string &command)
{
    fs::remove_all(outFolder);
    fs::create_directories(outFolder);
    const auto start = std::chrono::steady_clock::now();
    runOrThrow(command);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Contest
{
    const char *name;
    std::string peer; // ffmpeg's command
    std::string ours; // pictoreel-cli's command
};

// Peer and ours in turn, so a change of machine load hits both alike.
void runContest(benchmark::State &state, const Contest &contest)
{
    double peer = 0, ours = 0;
    for (auto _ : state) {
        peer += secondsOf(contest.peer);
        ours += secondsOf(contest.ours);
    }
    const double rounds = double(state.iterations());
    meanSeconds[std::string(contest.name) + " ffmpeg"] = peer / rounds;
    meanSeconds[std::string(contest.name) + " pictoreel"] = ours / rounds;
    state.counters["ffmpeg_s"] = peer / rounds;
    state.counters["pictoreel_s"] = ours / rounds;
    state.counters["ratio"] = ours / peer;
}

std::vector<Contest> contests()
{
    const std::string cli = std::string(PICTOREEL_CLI) + " extract ";
    const std::string ffmpeg = "ffmpeg -v error -y ";
    const std::string bmp = " --format bmp " + outFolder + "/out 2>/dev/null";
    return {
        {"mjpeg", ffmpeg + "-i " + mjpegFile + " -frames:v 100 " + outFolder + "/out_%d.bmp",
         cli + mjpegFile + " --from 0 --to 100" + bmp},
        // Frame 200 at 25 frames per second starts at 8 s.
        {"mpeg4", ffmpeg + "-ss 8 -i " + mpeg4File + " -frames:v 100 " + outFolder + "/out_%d.bmp",
         cli + mpeg4File + " --from 200 --to 300" + bmp},
        {"h264", ffmpeg + "-i " + h264File + " -frames:v 150 " + outFolder + "/out_%d.bmp",
         cli + h264File + " --from 0 --to 150" + bmp},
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
    for (const Contest &contest : contests())
        benchmark::RegisterBenchmark(
            contest.name, [contest](benchmark::State &state) { runContest(state, contest); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(4);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatio("MJPEG 1280x720, frames 0-99 as BMP", "mjpeg pictoreel", "mjpeg ffmpeg", 1.3);
    printRatio("MPEG-4 1280x720 (key frame every 250), frames 200-299 as BMP", "mpeg4 pictoreel",
               "mpeg4 ffmpeg", 1.5);
    printRatio("H.264 1920x1080 with B-frames, frames 0-149 as BMP", "h264 pictoreel",
               "h264 ffmpeg", 1.0);
    fs::remove_all(workFolder);
    return 0;
}

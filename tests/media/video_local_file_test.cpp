// A video's name is a file on disk, never a protocol libavformat would follow.

#include "media/video_index.h"
#include "media/video_reader.h"

#include "imaging/error.h"
#include "tests/support/temp_folder.h"
#include "tests/vfw/media_tools.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// A port on 127.0.0.1 that counts the connections made to it. Each is closed at once, so a
// reader that does connect fails instead of waiting for data.
class CountingListener
{
public:
    // Port 0 in the zeroed address lets the system pick a free port, so tests running side by side
    // do not clash. getsockname then reads back the number that was given.
    CountingListener()
    {
        socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket < 0 || bind(socket, reinterpret_cast<sockaddr *>(&address), length) != 0
            || listen(socket, 8) != 0
            || getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            throw std::runtime_error("no listening socket");
        port = ntohs(address.sin_port);
        // Started last, when the socket listens and every member watch() reads is initialised.
        watcher = std::thread([this] { watch(); });
    }
    // The thread is joined before the socket is closed, so watch() never polls a closed
    // descriptor. The join waits at most about one poll timeout.
    ~CountingListener()
    {
        stop = true;
        watcher.join();
        close(socket);
    }
    int connections() const { return accepted; }

    int port = 0;

private:
    void watch()
    {
        while (!stop) {
            pollfd waiting {socket, POLLIN, 0};
            // The 50 ms limit makes the loop look at stop again even when nobody connects.
            if (poll(&waiting, 1, 50) > 0) {
                const int connection = accept(socket, nullptr, nullptr);
                if (connection >= 0) {
                    ++accepted;
                    close(connection);
                }
            }
        }
    }

    int socket = -1;
    std::thread watcher;
    std::atomic<bool> stop {false};
    std::atomic<int> accepted {0};
};

// Makes the folder the current one for the test's relative names.
class CurrentFolder
{
public:
    explicit CurrentFolder(const QString &folder)
        : previous(QDir::currentPath())
    {
        QDir::setCurrent(folder);
    }
    // In the test this object is declared after the TempFolder, so the process leaves the folder
    // before that object is destroyed.
    ~CurrentFolder() { QDir::setCurrent(previous); }

private:
    QString previous;
};

TEST(VideoLocalFile, AProtocolNameIsReadFromDiskWithoutConnecting)
{
    TempFolder folder;
    CountingListener listener;
    const QString address = QStringLiteral("tcp://127.0.0.1:%1").arg(listener.port);
    // The relative name "tcp://127.0.0.1:PORT" is the file 127.0.0.1:PORT in the folder "tcp:".
    ASSERT_TRUE(QDir(folder.path()).mkdir("tcp:"));
    int status = 0;
    // With -g 5 a keyframe comes at least every five frames, so reading frame 7 and then frame 2
    // makes the reader go back past one.
    vfwtest::run("ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=25 -frames:v 10 -c:v "
                 "libx264 -g 5 '"
                     + folder.fileStd("clip.mp4") + "'",
                 &status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(
        QFile::rename(folder.file("clip.mp4"), folder.file(address.mid(0, 5) + address.mid(6))));

    const CurrentFolder inFolder(folder.path());
    const auto index = media::indexVideo(address.toStdString());
    EXPECT_EQ(index->frameCount(), 10);
    media::VideoReader reader(index);
    EXPECT_NE(reader.frame(7), nullptr);
    EXPECT_NE(reader.frame(2), nullptr);

    const std::string missing
        = QStringLiteral("http://127.0.0.1:%1/none.mp4").arg(listener.port).toStdString();
    try {
        media::indexVideo(missing);
        ADD_FAILURE() << "a name that is no file was opened";
    } catch (const pictoreel::Error &error) {
        // The system's text for a missing file shows that the name was looked up on disk; a
        // refused or dropped connection would read differently.
        EXPECT_STREQ(error.what(),
                     ("cannot open " + missing + " as a video: No such file or directory").c_str());
    }
    // Both names carry the listener's port, so this one count covers the tcp and the http attempt.
    EXPECT_EQ(listener.connections(), 0);
}

} // namespace

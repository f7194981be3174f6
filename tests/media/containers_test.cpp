/*
 * Pins down how an output file name selects a container, and which codecs each container offers,
 * in what order, and refuses.
 */
#include "media/containers.h"

#include <gtest/gtest.h>

namespace {

using media::Container;

TEST(Containers, TheOutputNameChoosesTheContainer)
{
    // Only the last extension counts, in either case, and a dot in a folder name does not. A name
    // that is nothing but an extension still counts, and whatever is not recognised falls back to
    // Avi.
    const std::pair<const char *, Container> rows[] = {
        {"show.mp4", Container::Mp4},       {"SHOW.M4V", Container::Mp4},
        {"show.mov", Container::Mov},       {"show.mkv", Container::Mkv},
        {"show.WebM", Container::Webm},     {"show.avi", Container::Avi},
        {"show.mp4.bak", Container::Avi},   {"show", Container::Avi},
        {"clips.mp4/show", Container::Avi}, {".mkv", Container::Mkv},
    };
    for (const auto &[name, container] : rows)
        EXPECT_EQ(media::containerForFileName(name), container) << name;
}

// Each container lists only what it holds, its default first.
TEST(Containers, EachContainerHoldsItsOwnCodecs)
{
    const auto ids = [](Container container) {
        std::vector<std::string> list;
        for (const media::VideoCodec *codec : media::videoCodecsFor(container))
            list.push_back(codec->id);
        return list;
    };
    // Only the default is checked here, so codecs may be added behind it; the Webm list below is
    // compared whole, order included.
    EXPECT_EQ(ids(Container::Mp4).front(), "h264");
    EXPECT_EQ(ids(Container::Mkv).front(), "h264");
    EXPECT_EQ(ids(Container::Webm), (std::vector<std::string> {"vp9", "av1", "vp8"}));
    EXPECT_EQ(media::findVideoCodec(Container::Webm, "h264"), nullptr);
    EXPECT_EQ(media::findVideoCodec(Container::Mp4, "ffv1"), nullptr);
    // A codec is looked up per container: mjpeg is null for Mp4 yet found for Mov.
    EXPECT_EQ(media::findVideoCodec(Container::Mp4, "mjpeg"), nullptr);
    EXPECT_NE(media::findVideoCodec(Container::Mov, "mjpeg"), nullptr);
    EXPECT_NE(media::findVideoCodec(Container::Mkv, "ffv1"), nullptr);
    EXPECT_EQ(std::string(media::audioCodecsFor(Container::Webm).front()->id), "opus");
    EXPECT_EQ(std::string(media::audioCodecsFor(Container::Mp4).front()->id), "aac");
    EXPECT_EQ(media::findAudioCodec(Container::Mp4, "pcm"), nullptr);
    // This question takes no container: it asks whether the id is known at all.
    EXPECT_TRUE(media::isKnownVideoCodec("h264"));
    EXPECT_FALSE(media::isKnownVideoCodec("h266"));
}

} // namespace

/*
 * Checks which sample rate and channel count planSound chooses for a sound file, given the
 * container and the sound codec. Each row writes a short tone in its own format, names it in a
 * CompositionRun together with the container and codec, and compares the layout in the plan with
 * the expected one.
 */
#include "compose/sound_plan.h"

#include "tests/media/media_sounds.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

// The sound's rate and channels follow the file as far as the container's sound codec takes
// them.
TEST(SoundPlan, EachSoundCodecGetsTheRateAndChannelsItTakes)
{
    using media::Container;
    const struct
    {
        Container container;
        const char *audioCodec; // empty: the container's default
        int rate, channels; // of the file
        // The AAC row brings 96000 Hz and 6 channels down to 48000 and 2, Opus raises 22050 Hz to
        // 48000, and PCM keeps the rate but cuts 16 channels to 8.
        int plannedRate, plannedChannels;
    } cases[] = {
        {Container::Mp4, "aac", 96000, 6, 48000, 2},  {Container::Mp4, "aac", 22050, 1, 22050, 1},
        {Container::Webm, "", 22050, 1, 48000, 1},    {Container::Webm, "opus", 96000, 6, 48000, 2},
        {Container::Mkv, "flac", 96000, 6, 96000, 6}, {Container::Mkv, "pcm", 22050, 16, 22050, 8},
        {Container::Avi, "", 96000, 16, 96000, 8},
    };
    TempFolder folder;
    for (const auto &row : cases) {
        SCOPED_TRACE(std::string(media::containerName(row.container)) + " " + row.audioCodec + " "
                     + std::to_string(row.rate) + " Hz " + std::to_string(row.channels));
        compose::CompositionRun run;
        run.WaveFileName = makeTone(
            folder.file(QStringLiteral("tone-%1-%2.wav").arg(row.rate).arg(row.channels)), 0.1,
            row.rate, row.channels);
        run.media.container = row.container;
        run.media.audioCodec = row.audioCodec;
        const std::optional<compose::SoundPlan> plan = compose::planSound(run, 0.1);
        // Stops here when there is no plan, as the next lines read through it.
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->audio.layout.sampleRate, row.plannedRate);
        EXPECT_EQ(plan->audio.layout.channels, row.plannedChannels);
    }
}

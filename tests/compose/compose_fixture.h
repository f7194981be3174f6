#pragma once

#include "compose/composition.h"
#include "tests/compose/test_host.h"
#include "tests/support/temp_folder.h"
#include "vfw/avifile.h"

#include <QFile>
#include <gtest/gtest.h>

// One "Create AVI" run at a time in a fresh folder: the user picks "movie" in the save
// dialog and the uncompressed compressor, unless a test says otherwise.
class ComposeFixture : public ::testing::Test
{
protected:
    ComposeFixture() { vfw::AVIFileInit(); }
    ~ComposeFixture() override { vfw::AVIFileExit(); }

    QString outputName() const { return folder.file(QStringLiteral("movie.avi")); }

    compose::ProprietesAvi settingsFor(int width, int height) const
    {
        compose::ProprietesAvi settings;
        settings.AviWidth = width;
        settings.AviHeight = height;
        return settings;
    }

    void createAvi(const std::vector<QImage> &pictures, const std::vector<std::int32_t> &counts,
                   const compose::ProprietesAvi &settings)
    {
        compose::BuildFrameList(compose::PicturesInMemory(pictures), counts, settings, host);
    }

    // Runs and returns the message of the error that stopped the run; empty when none did.
    std::string createAviError(const std::vector<QImage> &pictures,
                               const std::vector<std::int32_t> &counts,
                               const compose::ProprietesAvi &settings)
    {
        try {
            createAvi(pictures, counts, settings);
        } catch (const std::exception &error) {
            return error.what();
        }
        return {};
    }

    TempFolder folder;
    TestHost host;
    TestCompression compression {"raw"};

    void SetUp() override { host.chosenName = folder.file(QStringLiteral("movie")); }
};

#pragma once

#include "compose/compose_host.h"
#include "vfw/codecs.h"

#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Answers the composition as a user would: picks a file name in the save dialog (or
// cancels) and watches the progress bar and the message box.
class TestHost : public compose::ComposeHost
{
public:
    std::optional<QString> chosenName;
    int chosenType = 1; // the file type picked in the save dialog, from 1

    QStringList dialogTitles;
    QStringList dialogFilters;
    int progressMaximum = -1;
    std::vector<int> progressPositions;
    QStringList messages;
    std::atomic<int> framesWritten = 0; // the last progress position
    int cancelAfterFrames = -1; // asks to cancel once this many frames are written
    std::function<void()> onProgress;
    QStringList filesSeen;

    std::optional<QString> chooseSaveFileName(const QString &title, const QString &filter) override
    {
        dialogTitles << title;
        dialogFilters << filter;
        return chosenName;
    }
    int chosenFilterIndex() const override { return chosenType; }
    void setProgressMaximum(int maximum) override { progressMaximum = maximum; }
    void setProgressPosition(int position) override
    {
        progressPositions.push_back(position);
        if (position > 0)
            framesWritten = position;
        if (onProgress)
            onProgress();
    }
    void showMessage(const QString &text) override { messages << text; }
    bool cancelRequested() override
    {
        return cancelAfterFrames >= 0 && framesWritten >= cancelAfterFrames;
    }
};

// Answers the compression choice with a codec of the registry, or cancels. Installed for
// its lifetime.
class TestCompression : public vfw::CompressionProvider
{
public:
    explicit TestCompression(std::string codecId = "raw");
    ~TestCompression() override;

    std::string codecId; // empty: the user cancels
    int quality = -1; // 0-10000; -1 for the compressor's default
    int calls = 0;
    unsigned flagsAsked = 0;
    bool optionsCameZeroed = true;

    bool chooseOptions(vfw::PAVISTREAM stream, unsigned flags,
                       vfw::AVICOMPRESSOPTIONS &options) override;
};

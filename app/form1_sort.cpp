// "Sort by time taken": the list in the order its photos were taken.
#include "app/form1.h"

#include "imaging/capture_time.h"

#include <QGuiApplication>
#include <QListWidget>
#include <map>
#include <optional>

void TForm1::SortByTimeTakenClick()
{
    if (pictureList.isEmpty())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Each file is looked at once, however many entries it gives.
    std::map<QString, std::optional<imaging::CaptureTime>> fileTimes;
    std::vector<std::optional<imaging::CaptureTime>> times;
    QStringList names;
    for (int k = 0; k < pictureList.size(); ++k) {
        const auto file = pictureList.fileOf(k);
        // Pictures without a file share the empty path, which is stored with no time and is never
        // read.
        const QString path = file ? file->first : QString();
        auto place = fileTimes.find(path);
        if (place == fileTimes.end())
            place = fileTimes
                        .emplace(path,
                                 path.isEmpty() ? std::nullopt : imaging::pictureCaptureTime(path))
                        .first;
        times.push_back(place->second);
        names.append(pictureList.name(k));
    }
    QGuiApplication::restoreOverrideCursor();
    // order[k] is the old index of the picture that goes to row k.
    const std::vector<std::size_t> order = imaging::captureOrder(times, names);
    const int selected = currentEntry();
    pictureList.reorder(order);
    selectProgrammatically([&] {
        ListBox1->clear();
        int selectedNow = -1;
        for (std::size_t k = 0; k < order.size(); ++k) {
            // The list has been reordered by now, so name(k) is already the name for the new row
            // k.
            ListBox1->addItem(pictureList.name(int(k)));
            // The selection follows its picture, not its row: with order {2, 0, 1} and old row 0
            // selected, the new row is 1.
            if (int(order[k]) == selected)
                selectedNow = int(k);
        }
        if (selectedNow >= 0)
            ListBox1->setCurrentRow(selectedNow, QItemSelectionModel::ClearAndSelect);
    });
    // Rebuilding the box made new items without icons; this also puts the moving marks back.
    InitFormMenu();
}

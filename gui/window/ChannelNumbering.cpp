/*
 * Gives the channel list a number column and lets digits typed on the list jump to the channel
 * with that number. It also adds a checkable row-menu item that orders the browser by number and
 * stores the choice in settings. The numbers are read again from the browser's records and names
 * whenever the model is reset or loses rows. The delegate asks NumberOf for each painted row, and
 * ReadNumbers also sets the column width to the length of the longest number. Digits typed close
 * together in time build one number through an event filter on the list.
 */
#include "gui/window/ChannelNumbering.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>
#include <cstdio>
#include <exception>

#include "core/channels/ChannelNumbers.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsKeys.h"
#include "gui/window/ChannelBrowser.h"
#include "gui/window/ChannelListDelegate.h"
#include "gui/window/ChannelListModel.h"
#include "gui/window/ChannelListView.h"

namespace pelnatro {

ChannelNumbering::ChannelNumbering(Parts parts, QObject* parent)
    : QObject(parent), parts_(parts), sortAction_(new QAction(this)) {
    sortAction_->setObjectName("SortByNumber1");
    sortAction_->setCheckable(true);
    bool byNumber = false;
    try {
        // Any stored value other than "1" gives the order by name, the same as a read that throws.
        byNumber = parts_.settings->ReadValue(kSortByNumberKey) == "1";
    } catch (const std::exception&) {
        // Unreadable settings: the order by name.
    }
    sortAction_->setChecked(byNumber);
    parts_.browser->SetOrderByNumber(byNumber);
    parts_.rowMenu->addSeparator();
    parts_.rowMenu->addAction(sortAction_);
    // triggered carries the item's new checked state, which SetOrder takes as byNumber.
    connect(sortAction_, &QAction::triggered, this, &ChannelNumbering::SetOrder);
    // The item shows where it changes something: on a list with numbers.
    connect(parts_.rowMenu, &QMenu::aboutToShow, this,
            [this] { sortAction_->setVisible(!numbers_.empty()); });
    ApplyTexts();

    ChannelListModel& model = parts_.browser->Model();
    // Both changes can shift rows, so the numbers are rebuilt to keep them at the same indexes as
    // the model's rows.
    connect(&model, &QAbstractItemModel::modelReset, this, &ChannelNumbering::ReadNumbers);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, &ChannelNumbering::ReadNumbers);
    parts_.delegate->SetNumberSource([this](int row) { return NumberOf(row); });
    // The filter sees the list's keys before the list does, so a digit taken here never reaches
    // the list as typed text.
    parts_.list->installEventFilter(this);
    ReadNumbers();
}

QString ChannelNumbering::NumberOf(int row) const {
    return row >= 0 && row < static_cast<int>(numbers_.size())
               ? numbers_[static_cast<std::size_t>(row)]
               : QString();
}

int ChannelNumbering::RowOfNumber(const QString& number) const {
    if (number.isEmpty()) {
        return -1;
    }
    // When two rows share a number, the first row wins.
    auto found = std::find(numbers_.begin(), numbers_.end(), number);
    return found == numbers_.end() ? -1 : static_cast<int>(found - numbers_.begin());
}

void ChannelNumbering::ApplyTexts() {
    sortAction_->setText(tr("Sort by number"));
}

bool ChannelNumbering::event(QEvent* event) {
    // The window passes the application's language change on to its children.
    if (event->type() == QEvent::LanguageChange) {
        ApplyTexts();
    }
    return QObject::event(event);
}

bool ChannelNumbering::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parts_.list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (TakeDigit(key)) {
            return true;
        }
        typed_.clear();  // any other key ends the number
    }
    return QObject::eventFilter(watched, event);
}

bool ChannelNumbering::TakeDigit(QKeyEvent* key) {
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const QString text = key->text();
    // With no numbers, or with any modifier held, a digit goes on to the list as usual.
    if (numbers_.empty() || modifiers != Qt::NoModifier || text.size() != 1 || text[0] < u'0' ||
        text[0] > u'9') {
        return false;
    }
    // Typing 1 and then 2 within kDigitsJoinMs looks up 12. A longer pause, or a number already
    // kMaxNumberDigits long, starts again from the new digit.
    if (!sinceDigit_.isValid() || sinceDigit_.elapsed() > kDigitsJoinMs ||
        typed_.size() >= static_cast<int>(kMaxNumberDigits)) {
        typed_.clear();
    }
    sinceDigit_.start();
    typed_ += text;
    // ChannelNumberText turns the typed digits into the form the numbers are held in before the
    // lookup. When nothing matches, the selection stays where it was.
    const int row = RowOfNumber(QString::fromStdString(ChannelNumberText(typed_.toStdString())));
    if (row >= 0) {
        parts_.list->SelectRow(row);
    }
    return true;
}

void ChannelNumbering::ReadNumbers() {
    // A half-typed number refers to the old rows, so it is dropped.
    typed_.clear();
    const std::vector<std::string> numbers =
        RowNumbers(parts_.browser->RowRecords(), parts_.browser->Model().Names());
    numbers_.assign(numbers.size(), QString());
    int digits = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        numbers_[i] = QString::fromStdString(numbers[i]);
        // For example, numbers "7" and "112" give 3. A list with no numbers gives 0, which hides
        // the column.
        digits = std::max(digits, static_cast<int>(numbers_[i].size()));
    }
    parts_.delegate->SetNumberDigits(digits);
}

void ChannelNumbering::SetOrder(bool byNumber) {
    // The selected channel stays selected in its new place.
    const std::string selected = parts_.browser->Model().NameAt(parts_.list->SelectedRow());
    parts_.browser->SetOrderByNumber(byNumber);
    if (!selected.empty()) {
        const std::vector<std::string>& names = parts_.browser->Model().Names();
        auto at = std::find(names.begin(), names.end(), selected);
        // -1 clears the selection when the name is no longer in the reordered list.
        parts_.list->SelectRow(at == names.end() ? -1 : static_cast<int>(at - names.begin()));
    }
    try {
        // If the write fails, the new order stays in place; only the stored choice is lost.
        parts_.settings->WriteValue(kSortByNumberKey, byNumber ? "1" : "0");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());  // the order holds for this run
    }
}

}  // namespace pelnatro

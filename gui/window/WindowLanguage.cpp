#include "gui/window/WindowLanguage.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QToolButton>
#include <QTranslator>
#include <QVariant>
#include <QWidget>

#include "core/settings/Applocalizer.h"
#include "gui/QtText.h"
#include "gui/window/ChannelListView.h"
#include "gui/window/ChannelSearchBar.h"
#include "gui/window/FilterComboBox.h"
#include "gui/window/LocalizerTranslator.h"
#include "gui/window/MainFormUi.h"

namespace pelnatro {

namespace {

// The window property holding the caption playback set last, in English.
constexpr char kCaptionProperty[] = "pelnatroPlaybackCaption";

// The object name of the toolkit's own translator (its dialogs' buttons, the file dialog).
constexpr char kToolkitTranslator[] = "pelnatroToolkitTranslator";

// Dates, numbers and the toolkit's own texts follow the window's language: its locale
// becomes the default (the desktop's own where it speaks the same language, so that its
// country's way of writing dates stays), and Qt's translation of that language is loaded.
void FollowLanguageInToolkit(QWidget& window, const std::string& language) {
    const std::string_view item =
        language.empty() ? texts::kEnglish : texts::LanguageItemFor(language);
    const QLocale::Language wanted = item == texts::kFrench   ? QLocale::French
                                     : item == texts::kGerman ? QLocale::German
                                                              : QLocale::English;
    const QLocale system = QLocale::system();
    QLocale::setDefault(system.language() == wanted ? system : QLocale(wanted));
    auto* translator = window.findChild<QTranslator*>(kToolkitTranslator);
    if (translator != nullptr) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    if (wanted == QLocale::English) {
        return;  // the toolkit's texts are English
    }
    translator = new QTranslator(&window);
    translator->setObjectName(kToolkitTranslator);
    if (translator->load(QLocale(wanted), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;  // not installed: the toolkit's texts stay English
    }
}

void PutCaption(QWidget& window, CAppLocalizer& localizer, const std::string& caption) {
    window.setWindowTitle(Q(texts::LocalizedCaption(caption, WindowLookup(localizer))));
}

}  // namespace

texts::TextLookup WindowLookup(CAppLocalizer& localizer) {
    return [&localizer](std::string_view key) {
        return localizer.Loaded() ? localizer.GetText(key) : std::string();
    };
}

QString WindowText(CAppLocalizer& localizer, const texts::UiText& text) {
    return Q(texts::Localized(text, WindowLookup(localizer)));
}

void ApplyWindowTexts(QWidget& window, const MainFormUi& ui, CAppLocalizer& localizer) {
    FollowLanguageInToolkit(window, localizer.Language());
    auto* translator =
        window.findChild<LocalizerTranslator*>(QString(), Qt::FindDirectChildrenOnly);
    if (translator == nullptr) {
        translator = new LocalizerTranslator(localizer, &window);
        translator->SelectLanguage(localizer.Language());
        QCoreApplication::installTranslator(translator);
    } else {
        translator->SelectLanguage(localizer.Language());
        // What the translator gives has changed: the widgets that put their texts through it
        // put them again (installing a translator tells them the same).
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    }
    ApplyAccessibleTexts(ui, WindowLookup(localizer));
    ui.CntrCb->SetFirstItemText(WindowText(localizer, texts::kAllCountriesItem));
    ui.GnrCb->SetFirstItemText(WindowText(localizer, texts::kAllGenresItem));
    ui.LngCb->SetFirstItemText(WindowText(localizer, texts::kAllLanguagesItem));
    ui.Languages1->setTitle(WindowText(localizer, texts::kLanguagesMenu));
    ui.English->setText(WindowText(localizer, texts::kEnglishItem));
    ui.French->setText(WindowText(localizer, texts::kFrenchItem));
    ui.German->setText(WindowText(localizer, texts::kGermanItem));
    const QVariant caption = window.property(kCaptionProperty);
    if (caption.isValid()) {
        PutCaption(window, localizer, caption.toString().toStdString());
    }
}

void ApplyAccessibleTexts(const MainFormUi& ui, const texts::TextLookup& lookup) {
    const auto text = [&lookup](const texts::UiText& t) { return Q(texts::Localized(t, lookup)); };
    ui.ChannelList->setAccessibleName(text(texts::kChannelListName));
    ui.ChannelList->setAccessibleDescription(text(texts::kChannelListHelp));
    ui.SearchBar->setAccessibleName(text(texts::kSearchName));
    ui.SearchBar->setAccessibleDescription(text(texts::kSearchHelp));
    // The line's own clear button, shown while it holds text.
    for (QToolButton* clear : ui.SearchBar->findChildren<QToolButton*>()) {
        clear->setAccessibleName(text(texts::kClearSearch));
    }
    // A filter box is read by the item it shows; what it filters is its description.
    for (const auto& [box, filter] :
         {std::pair{ui.CntrCb, texts::kCountryFilter}, std::pair{ui.GnrCb, texts::kGenreFilter},
          std::pair{ui.LngCb, texts::kLanguageFilter}}) {
        box->setAccessibleName(text(filter));
        box->setAccessibleDescription(text(filter));
    }
    ui.SB1->setAccessibleDescription(text(texts::kFullScreenHelp));
    // As its hint, set with the texts: "Record" (MainFormPorts follows a recording).
    ui.SB5->setAccessibleDescription(text(texts::kRecordHelp));
    for (QToolButton* menuButton : {ui.SB2, ui.SB3, ui.SB4}) {
        menuButton->setAccessibleDescription(text(texts::kOpensMenu));
    }
}

void SetWindowCaption(QWidget& window, CAppLocalizer& localizer, const std::string& caption) {
    window.setProperty(kCaptionProperty, Q(caption));
    PutCaption(window, localizer, caption);
}

}  // namespace pelnatro

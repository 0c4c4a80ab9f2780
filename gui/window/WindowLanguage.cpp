#include "gui/window/WindowLanguage.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QVariant>

#include "core/settings/Applocalizer.h"
#include "gui/dialogs/Aboutbox.h"
#include "gui/dialogs/ShortcutsBox.h"
#include "gui/window/FilterComboBox.h"
#include "gui/window/LocalizerTranslator.h"
#include "gui/window/MainFormControls.h"
#include "gui/window/Unit1.h"

namespace pelnatro {

namespace {

// The window property holding the caption playback set last, in English.
constexpr char kCaptionProperty[] = "pelnatroPlaybackCaption";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

void PutCaption(TPelnatroMainForm& form, const std::string& caption) {
    form.setWindowTitle(Q(texts::LocalizedCaption(caption, WindowLookup(form))));
}

}  // namespace

texts::TextLookup WindowLookup(TPelnatroMainForm& form) {
    return [&form](std::string_view key) {
        CAppLocalizer& localizer = form.Localizer();
        return localizer.Loaded() ? localizer.GetText(key) : std::string();
    };
}

QString WindowText(TPelnatroMainForm& form, const texts::UiText& text) {
    return Q(texts::Localized(text, WindowLookup(form)));
}

void ApplyWindowTexts(TPelnatroMainForm& form) {
    auto* translator = form.findChild<LocalizerTranslator*>(QString(), Qt::FindDirectChildrenOnly);
    if (translator == nullptr) {
        translator = new LocalizerTranslator(form.Localizer(), &form);
        translator->SelectLanguage(form.Localizer().Language());
        QCoreApplication::installTranslator(translator);
    } else {
        translator->SelectLanguage(form.Localizer().Language());
    }
    form.CntrCb->SetFirstItemText(WindowText(form, texts::kAllCountriesItem));
    form.GnrCb->SetFirstItemText(WindowText(form, texts::kAllGenresItem));
    form.LngCb->SetFirstItemText(WindowText(form, texts::kAllLanguagesItem));
    form.Languages1->setTitle(WindowText(form, texts::kLanguagesMenu));
    form.English->setText(WindowText(form, texts::kEnglishItem));
    form.French->setText(WindowText(form, texts::kFrenchItem));
    form.German->setText(WindowText(form, texts::kGermanItem));
    if (form.AboutBox() != nullptr) {
        form.AboutBox()->setWindowTitle(WindowText(form, texts::kAbout));
    }
    if (TPelnatroShortcuts* box = form.Controls().ShortcutsBox()) {
        box->ApplyTexts();
    }
    const QVariant caption = form.property(kCaptionProperty);
    if (caption.isValid()) {
        PutCaption(form, caption.toString().toStdString());
    }
}

void SetWindowCaption(TPelnatroMainForm& form, const std::string& caption) {
    form.setProperty(kCaptionProperty, Q(caption));
    PutCaption(form, caption);
}

}  // namespace pelnatro

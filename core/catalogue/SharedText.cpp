#include "core/catalogue/SharedText.h"

#include "core/catalogue/MappedText.h"

namespace pelnatro {

SharedText::SharedText(std::string text) {
    auto held = std::make_shared<const std::string>(std::move(text));
    text_ = *held;
    owner_ = std::move(held);
}

SharedText SharedText::Load(const std::filesystem::path& file) {
    auto mapped = std::make_shared<MappedText>(file);
    if (!mapped->shared()) {
        // Joined in memory (the file's line breaks are not all CR LF): the text alone is
        // kept, and the file's bytes go.
        return SharedText(mapped->TakeJoinedText());
    }
    SharedText shared;
    shared.mapped_ = std::move(mapped);
    shared.text_ = shared.mapped_->text();
    shared.owner_ = shared.mapped_;
    return shared;
}

FileIdentity SharedText::identity() const {
    return mapped_ ? mapped_->identity() : FileIdentity();
}

void SharedText::MakePrivate() const {
    if (mapped_) {
        mapped_->MakePrivate();
    }
}

}  // namespace pelnatro

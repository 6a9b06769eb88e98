#include "dtm/shared_translation.h"

#include <mutex>
#include <vector>

namespace k7140 {

namespace {

class Offers {
public:
    std::shared_ptr<const SharedTranslation> Find(const FileIdentity& file,
                                                  const std::shared_ptr<const SharedRecords>& base)
    {
        const std::lock_guard<std::mutex> hold(lock_);
        for (const auto& offer : offers_)
            if (auto translation = offer.lock(); translation && translation->file == file && translation->base == base)
                return translation;
        return nullptr;
    }

    void Offer(const std::shared_ptr<const SharedTranslation>& translation)
    {
        const std::lock_guard<std::mutex> hold(lock_);
        // Entries no DTM holds any more go.
        std::erase_if(offers_, [](const std::weak_ptr<const SharedTranslation>& offer) { return offer.expired(); });
        for (const auto& offer : offers_)
            if (auto present = offer.lock(); present->file == translation->file && present->base == translation->base)
                return;
        offers_.push_back(translation);
    }

private:
    std::mutex lock_;
    std::vector<std::weak_ptr<const SharedTranslation>> offers_;
};

Offers& TheOffers()
{
    static Offers offers;
    return offers;
}

}  // namespace

std::shared_ptr<const SharedTranslation> FindSharedTranslation(const FileIdentity& file,
                                                               const std::shared_ptr<const SharedRecords>& base)
{
    return TheOffers().Find(file, base);
}

void OfferSharedTranslation(std::shared_ptr<const SharedTranslation> translation)
{
    if (translation != nullptr)
        TheOffers().Offer(translation);
}

}  // namespace k7140

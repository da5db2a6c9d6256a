#include "engine/delivery_choice.h"

namespace ulmora {

TextView StoredNameOf(Delivery delivery) {
    switch (delivery) {
    case Delivery::SimulateKeys: return u"SimulateKeys";
    case Delivery::Paste: return u"Paste";
    case Delivery::Background: return u"Background";
    case Delivery::TypeCharacters: break;
    }
    return u"TypeCharacters";
}

Delivery DeliveryFromStored(const std::optional<Text>& stored) {
    if (!stored) return kDefaultDelivery;
    for (Delivery d : {Delivery::TypeCharacters, Delivery::SimulateKeys, Delivery::Paste, Delivery::Background}) {
        if (*stored == StoredNameOf(d)) return d;
    }
    return kDefaultDelivery;
}

}  // namespace ulmora

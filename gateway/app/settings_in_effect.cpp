// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/app/settings_in_effect.h"

#include "radio/tnc_setup.h"

// Joins the settings into one line in a fixed order: speed, TNC type, web mode, text mode, pacing,
// piece numbering. Pacing comes from its own argument, not from the settings.
std::string describeSettingsInEffect(const GatewayRadioSettings& settings, const Pacing& pacing,
                                     const std::string& device)
{
    std::string text;
    // The speed ends in a comma because the TNC type always follows; without a speed the line
    // simply starts at "TNC type".
    if (!device.empty() && !device.starts_with("tcp:"))
        text += std::to_string(settings.speed) + " bit/s, ";
    // The type's full name, as the port dialog lists it.
    text += "TNC type " + std::string(TncCommandTable::type(settings.tnc).gatewayText);
    const PageTextSettings pageText = settings.pageText();
    text += "; web " + std::string(webModeName(settings.webMode())) + "; text " + std::string(textModeName(pageText.mode));
    // The air charset is used for readable text only.
    if (isReadableMode(pageText.mode))
        text += " in " + std::string(airCharsetName(pageText.air));
    // Each mode names only the value it works with: a fixed pause of 500 gives "; pace fixed, 500
    // ms after each frame".
    switch (pacing.mode) {
    case PaceMode::Fixed:
        text += "; pace fixed, " + std::to_string(pacing.pause.count()) + " ms after each frame";
        break;
    case PaceMode::Air:
        text += "; pace air at " + std::to_string(pacing.airRate) + " bit/s";
        break;
    }
    text += settings.numberPieces() ? "; pieces numbered" : "; pieces not numbered";
    return text;
}

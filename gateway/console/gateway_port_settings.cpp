/*
 * Moves the port dialog's values between the persistent profile and one plain struct. Reading goes
 * through the shared settings loader, then adds one device per COM port. Storing updates the
 * running callsign and SSID at once, while port, speed, TNC type and devices go only to the
 * profile.
 */
#include "gateway_port_settings.h"

#include "com_port_name.h"
#include "gateway_runtime.h"

#include <QSettings>
#include <QString>

namespace {

// The index must name an existing port, since the name is dereferenced unchecked; both loops here
// stay below kComPortCount.
QString deviceKey(int index)
{
    return QStringLiteral("Devices/") + QString::fromStdString(*comPortName(index));
}

}  // namespace

GatewayPortSettings readGatewayPortSettings(QSettings& profile)
{
    GatewayRadioSettings stored;
    loadGatewaySettings(profile, stored);
    GatewayPortSettings values;
    values.portIndex = stored.portIndex;
    // Callsign and SSID are taken from one station() result, so they belong together.
    const GatewayStation station = stored.station();
    values.callsign = station.callsign;
    values.ssid = station.ssidText;
    values.speed = stored.speed;
    values.tncText = stored.tncText;
    for (int i = 0; i < kComPortCount; ++i)
        values.devices[static_cast<std::size_t>(i)] = configuredDevice(profile, *comPortName(i));
    return values;
}

void storeGatewayPortSettings(QSettings& profile, GatewayRadioSettings& running,
                              const GatewayPortSettings& chosen)
{
    running.setStation({chosen.callsign, chosen.ssid});

    profile.setValue(QStringLiteral("CV2/callsign"), QString::fromStdString(chosen.callsign));
    profile.setValue(QStringLiteral("CV2/port"), chosen.portIndex);
    profile.setValue(QStringLiteral("CV2/ssid"), QString::fromStdString(chosen.ssid));
    profile.setValue(QStringLiteral("CV2/tnc"), QString::fromStdString(chosen.tncText));
    profile.setValue(QStringLiteral("CV2/baudrate"), chosen.speed);

    // A device equal to the configured one is skipped, so an untouched port gets no new entry. A
    // cleared one has its key removed, which brings back the port's default device.
    for (int i = 0; i < kComPortCount; ++i) {
        const std::string& device = chosen.devices[static_cast<std::size_t>(i)];
        if (device == configuredDevice(profile, *comPortName(i)))
            continue;
        if (device.empty())
            profile.remove(deviceKey(i));
        else
            profile.setValue(deviceKey(i), QString::fromStdString(device));
    }
    // The next start reads these, even if this run ends without a clean exit.
    profile.sync();
}

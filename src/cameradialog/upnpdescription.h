#pragma once
// A UPnP device description document read into the twelve device properties the finder reports.
#include <QByteArrayView>
#include <QString>
#include <QUrl>

struct TUPnPDeviceDescription
{
    QString FriendlyName, DeviceType, UniqueDeviceName, Description, PresentationURL, ManufacturerName,
        ManufacturerURL, ModelName, ModelNumber, ModelURL, UPC, SerialNumber;
};

// The unique device name a search answer's USN names: "uuid:X::upnp:rootdevice" gives "uuid:X".
QString UniqueDeviceNameOfUsn(const QString &usn);

// Reads the device whose UDN is `udn` (the root device or one embedded in it) from a description fetched
// from `location`. The three URL properties are resolved against the document's URLBase, or else against
// `location`. False when the document is not well-formed XML or holds no such device.
bool ParseUPnPDescription(QByteArrayView xml, const QUrl &location, const QString &udn, TUPnPDeviceDescription &out);

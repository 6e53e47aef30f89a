/*
 * Reads a UPnP device description. ParseUPnPDescription walks the XML once, keeping a stack of the
 * <device> elements that are currently open, and fills each one's properties through
 * PropertyNamed's table of element names and member pointers. The first device whose UDN matches
 * is kept, and Resolved then makes its three URL properties absolute. UniqueDeviceNameOfUsn stands
 * apart from this: it turns a search answer's USN into the UDN the parser is asked for.
 */
#include "cameradialog/upnpdescription.h"

#include <QXmlStreamReader>

#include <vector>

QString UniqueDeviceNameOfUsn(const QString &usn)
{
    // Cuts at the first "::"; a USN without one is taken whole as the unique device name.
    const qsizetype end = usn.indexOf(QLatin1String("::"));
    return end < 0 ? usn : usn.left(end);
}

namespace {

QString *PropertyNamed(TUPnPDeviceDescription &device, QStringView name)
{
    // Element names compare case-sensitively. An element not in this table, such as serviceList,
    // gets null, and its text is not read.
    static const struct
    {
        const char *Name;
        QString TUPnPDeviceDescription::*Field;
    } fields[] = {{"friendlyName", &TUPnPDeviceDescription::FriendlyName},
                  {"deviceType", &TUPnPDeviceDescription::DeviceType},
                  {"UDN", &TUPnPDeviceDescription::UniqueDeviceName},
                  {"modelDescription", &TUPnPDeviceDescription::Description},
                  {"presentationURL", &TUPnPDeviceDescription::PresentationURL},
                  {"manufacturer", &TUPnPDeviceDescription::ManufacturerName},
                  {"manufacturerURL", &TUPnPDeviceDescription::ManufacturerURL},
                  {"modelName", &TUPnPDeviceDescription::ModelName},
                  {"modelNumber", &TUPnPDeviceDescription::ModelNumber},
                  {"modelURL", &TUPnPDeviceDescription::ModelURL},
                  {"UPC", &TUPnPDeviceDescription::UPC},
                  {"serialNumber", &TUPnPDeviceDescription::SerialNumber}};
    for (const auto &field : fields)
        if (name == QLatin1String(field.Name))
            return &(device.*field.Field);
    return nullptr;
}

QString Resolved(const QUrl &base, const QString &value)
{
    if (value.isEmpty())
        return value;
    const QUrl url = base.resolved(QUrl(value));
    // Text that is no URL at all is passed on as it stands; the callers judge it.
    return url.isValid() ? url.toString() : value;
}

} // namespace

bool ParseUPnPDescription(QByteArrayView xml, const QUrl &location, const QString &udn, TUPnPDeviceDescription &out)
{
    QXmlStreamReader reader(xml.toByteArray());
    QString urlBase;
    bool found = false;
    // The devices being read, outermost first, with the element depth of each one's <device>.
    std::vector<std::pair<TUPnPDeviceDescription, int>> open;
    // Element depth: the document's root element is 1, so in a usual description the root <device>
    // is 2, its properties are 3, and a device inside its deviceList is 4.
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringView name = reader.name();
            if (name == QLatin1String("device")) {
                open.emplace_back(TUPnPDeviceDescription(), depth);
                continue;
            }
            // Only direct children of the innermost open device count, so an embedded device's
            // name or UDN never lands in the device that contains it.
            QString *property = !open.empty() && depth == open.back().second + 1 ? PropertyNamed(open.back().first, name)
                                                                                  : nullptr;
            // URLBase counts only as a child of the document's root element.
            const bool isUrlBase = depth == 2 && name == QLatin1String("URLBase");
            if (property || isUrlBase) {
                // Leaves the reader on the element's end.
                const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                // readElementText consumed the end element, so no EndElement token comes for it
                // and the depth is lowered here.
                --depth;
                (isUrlBase ? urlBase : *property) = text;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // The depth equals the innermost device's own depth only at that device's </device>.
            // Embedded devices close before their parent, so they are checked first; the first
            // match is kept and any later one is ignored.
            if (!open.empty() && depth == open.back().second) {
                if (!found && open.back().first.UniqueDeviceName == udn) {
                    out = std::move(open.back().first);
                    found = true;
                }
                open.pop_back();
            }
            --depth;
        }
    }
    // A malformed document ends the loop with an error and yields false, even when a match was
    // already found.
    if (reader.hasError() || !found)
        return false;
    const QUrl base = urlBase.isEmpty() ? location : QUrl(urlBase);
    for (QString *url : {&out.PresentationURL, &out.ManufacturerURL, &out.ModelURL})
        *url = Resolved(base, *url);
    return true;
}

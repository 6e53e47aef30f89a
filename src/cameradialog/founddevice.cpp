/*
 * Turns what the network finder reports about a device into values the dialog can use. It derives
 * an address from the model URL, tests whether an announced address can be a host name or an IP
 * literal, and compares the device's names with catalogue names. The anonymous helpers do the
 * trimming, the ASCII case folding and the IPv6 recognition those three rely on.
 */
#include "cameradialog/founddevice.h"

#include <QRegularExpression>
#include <QStringView>

namespace {

QStringView TrimBlanksAndControls(QStringView text)
{
    // Any code unit up to 0x20 counts: space, tab, newline and the other C0 controls. Non-ASCII
    // spaces are kept.
    const auto blank = [](QChar c) { return c.unicode() <= 0x20; };
    while (!text.isEmpty() && blank(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && blank(text.back()))
        text.chop(1);
    return text;
}

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// An IPv6 address as it is written: hexadecimal groups and colons (at least two), perhaps an IPv4 tail.
bool IsIPv6Literal(const QString &text)
{
    static const QRegularExpression literal(QStringLiteral("^[0-9A-Fa-f:.]{2,45}$"));
    // Allows 2 to 45 hex digits, colons and dots, needs at least two colons and rejects ":::";
    // "::1" passes and "1:2" fails.
    return literal.match(text).hasMatch() && text.count(QLatin1Char(':')) >= 2 && !text.contains(QStringLiteral(":::"));
}

} // namespace

QString FoundDeviceAddress(const QString &modelURL)
{
    QString address = modelURL;
    address.remove(QStringLiteral("http://"), Qt::CaseSensitive);
    address.remove(QLatin1Char('/'), Qt::CaseSensitive);
    return address;
}

bool PlausibleHostAddress(const QString &address)
{
    if (address.isEmpty() || address.size() > 255)
        return false;
    static const QRegularExpression name(QStringLiteral(
        "^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*(:[0-9]{1,5})?$"));
    static const QRegularExpression bracketed(QStringLiteral("^\\[([0-9A-Fa-f:.]+)\\](:[0-9]{1,5})?$"));
    // "[fe80::1]:554" fails the name pattern, and the bracketed match then tests only "fe80::1".
    // Unbracketed text is tested whole as a literal.
    if (name.match(address).hasMatch())
        return true;
    const QRegularExpressionMatch v6 = bracketed.match(address);
    return IsIPv6Literal(v6.hasMatch() ? v6.captured(1) : address);
}

bool SameCatalogueName(const QString &deviceName, const QString &catalogueName)
{
    const QStringView a = TrimBlanksAndControls(deviceName);
    const QStringView b = TrimBlanksAndControls(catalogueName);
    // Sizes can be compared first because only ASCII letters are folded, one code unit for one.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i].unicode()) != AsciiLower(b[i].unicode()))
            return false;
    return true;
}

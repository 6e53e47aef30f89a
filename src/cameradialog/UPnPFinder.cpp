// Compiled with QT_NO_KEYWORDS: the GLib headers use "signals" as a name.
#include "cameradialog/UPnPFinder.h"

#include "cameradialog/upnpdescriptionfetch.h"

#include <libgupnp/gupnp.h>

#include <QAbstractEventDispatcher>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <utility>
#include <vector>

namespace {

// Texts GSSDP hands over are UTF-8.
QString ConstText(const char *text) { return QString::fromUtf8(text); }

QString ErrorText(GError *error, const char *fallback)
{
    const QString text = error && error->message ? QString::fromUtf8(error->message) : QString::fromUtf8(fallback);
    g_clear_error(&error);
    return text;
}

} // namespace

// One running search: the SSDP clients and resource browsers for "upnp:rootdevice", the fetcher of the found
// devices' descriptions and the timer that ends the initial search. GSSDP calls back on the thread's default
// GLib main context, which Qt's event loop runs on Linux, so every callback arrives on the user-interface
// thread; the descriptions are fetched and read on the fetcher's own thread, each bounded in size and time.
class TUPnPSearch : public QObject
{
public:
    explicit TUPnPSearch(TNetworkDeviceFinder &finder)
        : m_finder(&finder), m_fetcher(this, [this](const TUPnPDeviceDescription &device) {
              if (m_finder)
                  m_finder->DeviceAdded(this, device);
          })
    {
        m_window.setSingleShot(true);
        QObject::connect(&m_window, &QTimer::timeout, this, [this] {
            if (m_finder)
                m_finder->SearchComplete(this);
        });
    }

    ~TUPnPSearch() override
    {
        Detach();
        for (GSSDPResourceBrowser *browser : m_browsers)
            g_object_unref(browser);
        if (m_manager)
            g_object_unref(m_manager);
        for (GSSDPClient *client : m_clients)
            g_object_unref(client);
    }

    // Opens the clients and starts browsing; false with the reason when that is impossible.
    bool Start(int window_ms, QString &error)
    {
        // Without a GLib main loop under Qt's event loop no callback would ever come.
        const QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher || !dispatcher->inherits("QEventDispatcherGlib")) {
            error = QStringLiteral("the event loop does not run GLib");
            return false;
        }
        const QByteArray interface = qgetenv("OSTRIVO_UPNP_INTERFACE").trimmed();
        if (!interface.isEmpty()) {
            GError *failure = nullptr;
            auto *client = static_cast<GSSDPClient *>(
                g_initable_new(GSSDP_TYPE_CLIENT, nullptr, &failure, "interface", interface.constData(),
                               "address-family", G_SOCKET_FAMILY_IPV4, "uda-version", GSSDP_UDA_VERSION_1_0, nullptr));
            if (!client) {
                error = QStringLiteral("UPnP on interface %1: %2")
                            .arg(QString::fromUtf8(interface), ErrorText(failure, "cannot be used"));
                return false;
            }
            m_clients.push_back(client);
            Browse(client);
        } else {
            // Every interface with an IPv4 address, including those that come up while the search runs.
            m_manager = gupnp_context_manager_create_full(GSSDP_UDA_VERSION_1_0, G_SOCKET_FAMILY_IPV4, 0);
            if (!m_manager) {
                error = QStringLiteral("the UPnP context manager cannot be created");
                return false;
            }
            g_signal_connect(m_manager, "context-available", G_CALLBACK(OnContextAvailable), this);
        }
        m_window.start(window_ms);
        return true;
    }

    // No callback reaches the finder any more.
    void Detach()
    {
        m_finder = nullptr;
        m_window.stop();
        for (GSSDPResourceBrowser *browser : m_browsers)
            g_signal_handlers_disconnect_by_data(browser, this);
        if (m_manager)
            g_signal_handlers_disconnect_by_data(m_manager, this);
    }

private:
    // Answers to one search that name devices never seen before; beyond it a flood of names is ignored.
    static constexpr int MaxDevices = 1024;

    void Browse(GSSDPClient *client)
    {
        GSSDPResourceBrowser *browser = gssdp_resource_browser_new(client, "upnp:rootdevice");
        // Devices answer within one second.
        gssdp_resource_browser_set_mx(browser, 1);
        g_signal_connect(browser, "resource-available", G_CALLBACK(OnResourceAvailable), this);
        g_signal_connect(browser, "resource-unavailable", G_CALLBACK(OnResourceUnavailable), this);
        m_browsers.push_back(browser);
        gssdp_resource_browser_set_active(browser, TRUE);
    }

    static void OnContextAvailable(GUPnPContextManager *, GUPnPContext *context, gpointer self)
    {
        auto *search = static_cast<TUPnPSearch *>(self);
        if (search->m_finder)
            search->Browse(GSSDP_CLIENT(context));
    }

    static void OnResourceAvailable(GSSDPResourceBrowser *, const char *usn, GList *locations, gpointer self)
    {
        auto *search = static_cast<TUPnPSearch *>(self);
        // Once per device, also when it is seen on several interfaces or at several addresses.
        const QString udn = UniqueDeviceNameOfUsn(ConstText(usn));
        if (!search->m_finder || search->m_seen.contains(udn) || search->m_seen.size() >= MaxDevices)
            return;
        for (GList *item = locations; item; item = item->next) {
            const QUrl location(ConstText(static_cast<const char *>(item->data)));
            if (location.scheme() == QLatin1String("http") && !location.host().isEmpty()) {
                search->m_seen.insert(udn);
                search->m_fetcher.Fetch(location, udn);
                return;
            }
        }
    }

    static void OnResourceUnavailable(GSSDPResourceBrowser *, const char *usn, gpointer self)
    {
        auto *search = static_cast<TUPnPSearch *>(self);
        // A device that leaves and comes back is not reported again by this search: the next one finds it.
        if (search->m_finder)
            search->m_finder->DeviceRemoved(search, UniqueDeviceNameOfUsn(ConstText(usn)));
    }

    TNetworkDeviceFinder *m_finder;
    GUPnPContextManager *m_manager = nullptr;
    std::vector<GSSDPClient *> m_clients;
    std::vector<GSSDPResourceBrowser *> m_browsers;
    QSet<QString> m_seen;
    QTimer m_window;
    TUPnPDescriptionFetcher m_fetcher; // last: ends its fetches before anything else of the search goes
};

TNetworkDeviceFinder::TNetworkDeviceFinder() = default;

TNetworkDeviceFinder::~TNetworkDeviceFinder() { CancelSearchAsync(); }

bool TNetworkDeviceFinder::StartSearchAsync(TNetworkDeviceFinderWhat What, const QString &ASearchKey)
{
    FFound = false;
    FIpAddress.clear();
    FErrMsg.clear();
    FSearchKey = ASearchKey;
    FSearchWhat = What;
    CancelSearchAsync();

    auto *search = new TUPnPSearch(*this);
    QString error;
    if (!search->Start(m_searchWindow_ms, error)) {
        delete search;
        FErrMsg = error;
        Display(QStringLiteral("Search not started: ") + error);
        return false;
    }
    FDeviceFinder = search;
    FFindData = 1;
    Display(QStringLiteral("Search started"));
    return true;
}

void TNetworkDeviceFinder::CancelSearchAsync()
{
    if (!FDeviceFinder)
        return;
    FFindData = 0;
    TUPnPSearch *search = std::exchange(FDeviceFinder, nullptr);
    search->Detach();
    // Inside a report GUPnP or the window timer is still using the search's objects.
    if (m_reportDepth > 0)
        search->deleteLater();
    else
        delete search;
}

QString &TNetworkDeviceFinder::Property(TNetworkDeviceFinderWhat what)
{
    switch (what) {
    case ndfwFriendlyName: return FFriendlyName;
    case ndfwDeviceType: return FDeviceType;
    case ndfwUniqueDeviceName: return FUniqueDeviceName;
    case ndfwDescription: return FDescription;
    case ndfwPresentationURL: return FPresentationURL;
    case ndfwManufacturerName: return FManufacturerName;
    case ndfwManufacturerURL: return FManufacturerURL;
    case ndfwModelName: return FModelName;
    case ndfwModelNumber: return FModelNumber;
    case ndfwModelURL: return FModelURL;
    case ndfwUPC: return FUPC;
    case ndfwSerialNumber: return FSerialNumber;
    }
    return FFriendlyName;
}

void TNetworkDeviceFinder::ClearProperties(bool keepFriendlyName)
{
    for (QString *field : {&FPresentationURL, &FManufacturerName, &FManufacturerURL, &FModelName, &FModelNumber,
                           &FDescription, &FModelURL, &FUniqueDeviceName, &FUPC, &FSerialNumber, &FDeviceType})
        field->clear();
    if (!keepFriendlyName)
        FFriendlyName.clear();
}

void TNetworkDeviceFinder::Display(const QString &text)
{
    if (FVerbose && FOnDisplay)
        FOnDisplay(this, text);
}

namespace {

// Marks a report in progress and holds the reported device for its duration, also when the handler throws.
class TReportScope
{
public:
    TReportScope(int &depth, const TUPnPDeviceDescription *&slot, const TUPnPDeviceDescription *device) : m_depth(depth), m_slot(slot)
    {
        ++m_depth;
        m_slot = device;
    }
    ~TReportScope()
    {
        m_slot = nullptr;
        --m_depth;
    }
    TReportScope(const TReportScope &) = delete;
    TReportScope &operator=(const TReportScope &) = delete;

private:
    int &m_depth;
    const TUPnPDeviceDescription *&m_slot;
};

} // namespace

void TNetworkDeviceFinder::DeviceAdded(TUPnPSearch *search, const TUPnPDeviceDescription &device)
{
    if (search != FDeviceFinder)
        return;
    FUniqueDeviceName = device.UniqueDeviceName;
    FFriendlyName = device.FriendlyName;
    FDeviceType = device.DeviceType;
    FPresentationURL = device.PresentationURL;
    FManufacturerName = device.ManufacturerName;
    FManufacturerURL = device.ManufacturerURL;
    FModelName = device.ModelName;
    FModelNumber = device.ModelNumber;
    FDescription = device.Description;
    FModelURL = device.ModelURL;
    FUPC = device.UPC;
    FSerialNumber = device.SerialNumber;
    Display(QStringLiteral("Device added: ") + FFriendlyName + QStringLiteral(" (") + FUniqueDeviceName
            + QStringLiteral(")"));

    TSearchResultState state = srsNotMatchingItem;
    bool cancel = false;
    const QString &value = Property(FSearchWhat);
    if (!value.isEmpty() && value == FSearchKey) {
        static const QString scheme = QStringLiteral("http://");
        if (FPresentationURL.startsWith(scheme, Qt::CaseInsensitive)) {
            const QString rest = FPresentationURL.mid(scheme.size());
            FIpAddress = rest.left(rest.indexOf(QLatin1Char('/'))); // no "/": all of it
        }
        FFindData = 0;
        FFound = true;
        state = srsMatchingItem;
        cancel = true;
    }
    {
        TReportScope report(m_reportDepth, FDeviceIntf, &device);
        if (FOnSearchResult)
            FOnSearchResult(this, state, cancel);
    }
    // Only this report's search: the handler may have started another one meanwhile.
    if (cancel && FDeviceFinder == search)
        CancelSearchAsync();
}

void TNetworkDeviceFinder::DeviceRemoved(TUPnPSearch *search, const QString &uniqueDeviceName)
{
    if (search == FDeviceFinder)
        Display(QStringLiteral("Device removed: ") + uniqueDeviceName);
}

void TNetworkDeviceFinder::SearchComplete(TUPnPSearch *search)
{
    if (search != FDeviceFinder)
        return;
    FFindData = 0;
    Display(QStringLiteral("Search complete"));
    if (FFound)
        return;
    ClearProperties(true);
    bool cancel = false; // not used after the completion report
    TReportScope report(m_reportDepth, FDeviceIntf, nullptr);
    if (FOnSearchResult)
        FOnSearchResult(this, srsNotFound, cancel);
}

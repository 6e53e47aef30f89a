/*
 * Runs the local network search for cameras. The finder reports devices one at a time to
 * NetworkDeviceFinderSearchResult. That handler keeps the devices whose manufacturer and model
 * names match a catalogue brand and one of its models, in four lists kept in step. On a final
 * report it shows either a not-found message or the chooser. ScanLocalNetwork clears the lists and
 * starts a search; Cancel and the destructor stop it. m_busy makes sure at most one busy cursor
 * override is pushed, so it is never restored twice.
 */
#include "cameradialog/lanscan.h"

#include "cameradialog/chouseipcam.h"
#include "cameradialog/founddevice.h"
#include "core/main.h"
#include "core/prompts.h"
#include "core/translation.h"

#include <QGuiApplication>
#include <QListWidget>

// A null finder is replaced by a TNetworkDeviceFinder. The callback captures this, which is why
// the destructor removes it.
TLanCameraScan::TLanCameraScan(ILanScanHost &host, std::shared_ptr<INetworkDeviceFinder> finder)
    : m_host(host), FNetworkDeviceFinder(finder ? std::move(finder) : std::make_shared<TNetworkDeviceFinder>()),
      m_chooser(std::make_unique<TChooseIPCamForm>())
{
    FNetworkDeviceFinder->SetOnSearchResult(
        [this](INetworkDeviceFinder *sender, TSearchResultState state, bool &cancel) {
            NetworkDeviceFinderSearchResult(sender, state, cancel);
        });
}

TLanCameraScan::~TLanCameraScan()
{
    // Cancels first, then clears the handler, so a later report finds no callback into this
    // object.
    FNetworkDeviceFinder->CancelSearchAsync();
    FNetworkDeviceFinder->SetOnSearchResult({});
    SetBusyCursor(false);
}

void TLanCameraScan::SetBusyCursor(bool busy)
{
    // Calling SetBusyCursor(true) twice pushes one override, and the first false pops it; later
    // calls with false do nothing.
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void TLanCameraScan::ScanLocalNetwork()
{
    // All four lists are cleared together, so entry i of each keeps describing the same camera.
    for (QStringList *list : {&FoundIPCamBrands, &FoundIPCamModels, &FoundIPs, &FoundUniqueDeviceNames})
        list->clear();
    // An empty key matches no device: every device is reported and the search ends with "not found".
    if (FNetworkDeviceFinder->StartSearchAsync(ndfwFriendlyName, QString())) {
        SetBusyCursor(true);
        return;
    }
    // When the search cannot start, the cursor is released and the finder's ErrMsg is shown after
    // the translated prefix.
    SetBusyCursor(false);
    Prompts().Message(TPromptKind::Error, ApplicationTitle,
                      Translate(QStringLiteral("Search failed. ")) + FNetworkDeviceFinder->ErrMsg());
}

void TLanCameraScan::Cancel()
{
    FNetworkDeviceFinder->CancelSearchAsync();
    SetBusyCursor(false);
}

void TLanCameraScan::NetworkDeviceFinderSearchResult(INetworkDeviceFinder *Sender, TSearchResultState State, bool &)
{
    // The completion report carries no device.
    if (State != srsNotFound) {
        // Each matching brand entry and model adds a row, so one device can add several rows with
        // the same address.
        const QString address = FoundDeviceAddress(Sender->ModelURL());
        for (int i = 0; i < m_host.CatalogueCount(); ++i) {
            const QString brand = m_host.CatalogueBrand(i);
            if (!SameCatalogueName(Sender->ManufacturerName(), brand))
                continue;
            for (const QString &model : m_host.CatalogueModels(i))
                if (SameCatalogueName(Sender->ModelName(), model)) {
                    FoundIPCamBrands << brand;
                    FoundIPCamModels << model;
                    FoundIPs << address;
                    FoundUniqueDeviceNames << Sender->UniqueDeviceName();
                }
        }
    }
    // srsNotMatchingItem is an interim report that only collects a device; any other state ends
    // the scan here.
    if (State == srsNotMatchingItem)
        return;

    SetBusyCursor(false);
    if (FoundIPs.isEmpty()) {
        Prompts().Message(TPromptKind::Information, ApplicationTitle,
                          Translate(QStringLiteral(
                              "IP Cameras not found. If you connected the camera recently, please run scanning again "
                              "after 1 minute. Otherwise specify brand, model and IP address manually.")));
        return;
    }
    m_chooser->ListBox1->clear();
    for (qsizetype i = 0; i < FoundIPs.size(); ++i)
        m_chooser->ListBox1->addItem(FoundIPCamBrands[i] + QStringLiteral(" ") + FoundIPCamModels[i]
                                     + QStringLiteral(" (IP: ") + FoundIPs[i] + QStringLiteral(")"));
    // The first row is preselected, so OK without a click picks it.
    m_chooser->ListBox1->setCurrentRow(0);
    // The result is used as a row index into the four lists; values outside them choose nothing.
    const int chosen = m_chooser->ShowModal();
    // Devices reported while the chooser was open were appended after its lines.
    if (chosen < 0 || chosen >= FoundIPs.size())
        return;
    m_host.ApplyFoundCamera({FoundIPCamBrands[chosen], FoundIPCamModels[chosen], FoundIPs[chosen],
                             FoundUniqueDeviceNames[chosen]});
}

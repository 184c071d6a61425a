/*
 * Gives the base host's fallbacks: a zeroed version record, built-in English texts, the channel
 * label, and one shared instance for trees that were given no host. The sheet texts that contain
 * %d are handed out as unfilled templates, so the caller has to put the number in.
 */
#include "app/shell/TreeHost.h"

#include <cstring>

void CTreeHost::GetVersionRecord(uint8_t* out272) { std::memset(out272, 0, 272); }

std::string CTreeHost::Text(TreeText id)
{
    switch (id) {
    case TreeText::ConnectionError: return "Connection error";
    case TreeText::TransmissionError: return "Transmission or reception error";
    case TreeText::ResponseTimeout: return "Response reception time out";
    case TreeText::ResponseError: return "Response error";
    case TreeText::DeviceTypeError: return "Device type acquisition error";
    case TreeText::InstrumentRecording: return "Instrument Recording";
    case TreeText::PcRecording: return "PC real-time Recording";
    case TreeText::Device: return "Device";
    case TreeText::Report: return "Report";
    case TreeText::Memo: return "Memo";
    case TreeText::DeviceOpenError: return "Device Open Error";
    case TreeText::Analysis: return "Analysis";
    case TreeText::Alarm: return "Alarm";
    case TreeText::Display: return "Display";
    case TreeText::BackgroundImage: return "Background image";
    case TreeText::Sheet: return "Sheet";
    case TreeText::YtSheet: return "Y-T%d";
    case TreeText::XySheet: return "X-Y%d";
    case TreeText::DigitalSheet: return "Digital%d";
    case TreeText::BarSheet: return "Graph %d";
    case TreeText::CameraSheet: return "Camera Image";
    case TreeText::FftSheet: return "Analysis sheet%d";
    case TreeText::YAxisData: return "Y axis data";
    case TreeText::Image: return "Image";
    case TreeText::Comment: return "Comment";
    case TreeText::Line: return "Line";
    }
    // Reached only by a value outside the enumerators, since each of them has a case; the caller
    // then gets an empty string.
    return {};
}

std::string CTreeHost::MakeChannelLabel(int d, int c)
{
    // Both indices are shown one higher: d 0 and c 4 give "No1:CH5:".
    return "No" + std::to_string(d + 1) + ":CH" + std::to_string(c + 1) + ":";
}

CTreeHost& CTreeHost::Default()
{
    // Built on the first call; later callers share the same object.
    static CTreeHost host;
    return host;
}

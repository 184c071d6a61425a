// Fuzz target of the project file: a project is loaded as the acquisition
// document loads it, every node's object made by the program's own host:
// calculation groups, spectrum analyses, spectrum displays, map sheets and
// pictures by their libraries, devices by the device plug-ins (by device
// code or by connection). Objects are added as the user would, the tree is
// written back and read again as an analysis window reads its settings file,
// then everything is freed.
//
// The devices open the connections their records name, but never one that
// leaves the machine: as each record is read, a LAN connection is given the
// loopback address on a port where nothing listens and a serial one a port
// name mapped to a plain file, so that every device fails to connect at once
// and is told as left out, as the program tells it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/ProjectArchive.h"
#include "app/shell/ProjectLoader.h"
#include "app/shell/ProjectTree.h"
#include "app/shell/TreeArchiveSource.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeProgramHost.h"
#include "app/shell/TreeRecord.h"
#include "framework/ConnectInf.h"
#include "FuzzTree.h"
#include "fuzz/FuzzInput.h"

namespace {

// A loopback port that refuses every connection for as long as the run
// lasts: bound, so that nothing else takes it, and never listening.
int RefusingPort()
{
    static const int port = [] {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            fuzzing::Broken("no loopback port to refuse connections");
        return int(ntohs(a.sin_port));
    }();
    return port;
}

// The run's INI: the plug-ins, the instruments' TCP port and the serial port
// the devices are sent to.
const fuzzing::Scratch& Run()
{
    static const fuzzing::Scratch scratch("project-fuzz-", "not-a-port");
    static const bool ready = [] {
        const std::string ini = platform::IniFilePath();
        for (const char* family : {"TW8400", "TW2200"})
            platform::ProfileWriteInt(family, "TCP_PORT", RefusingPort(), ini);
        fuzzing::WriteInput(scratch.input, nullptr, 0);
        platform::ProfileWriteString("SERIAL_PORTS", "COM1", scratch.input, ini);
        fuzzing::LoadDevicePlugins();
        return true;
    }();
    (void)ready;
    return scratch;
}

// The file's bytes as the reader takes them, each device record's
// connection kept inside the machine (see above).
class LocalConnectionSource : public CTreeArchiveSource {
public:
    explicit LocalConnectionSource(std::string_view bytes) : m_bytes(bytes) {}
    int64_t Read(void* buffer, int64_t count) override
    {
        const int64_t got = m_bytes.Read(buffer, count);
        if (got == int64_t(CTreeRecord::kSize))
            KeepLocal(static_cast<uint8_t*>(buffer));
        return got;
    }
    int64_t Remaining() const override { return m_bytes.Remaining(); }

private:
    void KeepLocal(uint8_t* bytes)
    {
        CTreeRecord rec;
        rec.SetBytes(0, bytes, CTreeRecord::kSize);
        if (m_first) {
            // The root: its version tells how device records keep their connection.
            m_first = false;
            const int32_t major = rec.I32(CTreeRecord::kVersion), minor = rec.I32(CTreeRecord::kVersion + 4);
            m_old = major < 1 || (major == 1 && minor < 7);
        }
        if (!TreeKind::IsDevice(rec.Kind()))
            return;
        // Files before 1.7 kept only a LAN address, where the loader makes
        // the connection from.
        if (m_old && rec.U32(CTreeRecord::kOldAddress) != 0)
            rec.SetU32(CTreeRecord::kOldAddress, 0x7F000001);
        tConnectInf inf;
        const size_t at = CTreeRecord::kConnectBlock + CTreeRecord::kBlockConnectInf;
        rec.GetBytes(at, inf.data(), inf.size());
        if (inf.GetKind() == tConnectInf::kLan)
            inf.SetText("127.0.0.1");
        else if (inf.GetKind() == tConnectInf::kSerial)
            inf.SetText("COM1");
        rec.SetBytes(at, inf.data(), inf.size());
        std::memcpy(bytes, rec.data(), CTreeRecord::kSize);
    }

    CTreeMemorySource m_bytes;
    bool m_first = true;
    bool m_old = false;
};

// Adds objects under each of the first nodes of the loaded tree, as the
// user and the settings pages would, with whatever groups the file left.
void AddObjects(CProjectTree& project)
{
    const std::vector<CTreeData*> nodes = FirstNodes(project.Root(), 64);
    const uint8_t block[644] = {};
    for (size_t i = 0; i < nodes.size(); ++i)
        for (int32_t kind : KindsToAdd(*nodes[i], i))
            project.AddObject(nodes[i], block, kind);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Run();
    CTreeProgramHost host;
    LocalConnectionSource source(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string bytes;
    {
        CProjectTree project(host, nullptr, nullptr);
        CProjectLoader loader(project);
        CTreeData* root = loader.Load(source);
        if (!root)
            return 0;
        AddObjects(project);
        CProjectArchive::SaveTree(*root, bytes);
    }
    LocalConnectionSource again(bytes);
    CTreeData* copy = CProjectArchive::ReadTree(again, nullptr, &host, nullptr, 1, nullptr);
    delete copy;
    return 0;
}

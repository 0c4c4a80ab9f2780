#pragma once
// The catalogue service program of the build tree: its publish command, and the service
// itself serving a store on an ephemeral loopback port.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TestSupport.h"

namespace pelnatro::test {

// The catalogue service program.
std::filesystem::path ServiceProgram();

// Runs the service program's publish command: file becomes the store's next version, the
// store being created when missing (--init). extra: further options (--force).
ProgramResult Publish(const std::filesystem::path& store, const std::filesystem::path& file,
                      const std::vector<std::string>& extra = {});

// The service serving store on 127.0.0.1 and a port of the system's choice, stopped
// (SIGTERM) at the latest on destruction. extra: further arguments of the serve command.
class ServiceProcess {
public:
    explicit ServiceProcess(const std::filesystem::path& store,
                            std::vector<std::string> extra = {});
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    int port() const { return port_; }
    // The service's process id (-1 once stopped).
    pid_t pid() const { return pid_; }
    // The address of the catalogue endpoint.
    std::string Url() const;
    // What the service wrote on its standard error so far (its request log).
    std::string Log() const;
    // Stops the service; its exit code (0 for a clean stop).
    int Stop();

private:
    TempDir io_;
    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = 0;
    int exit_ = -1;
};

}  // namespace pelnatro::test

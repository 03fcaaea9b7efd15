// File: websocket/worker.h
//
// The process-wide thread that enforces the handshake and close time-outs.
// It watches only connections that are Connecting or Closing, and sleeps
// until the earliest deadline (or until something is watched). Started by
// the first `watch`, stopped by `shutdown` (the shutdown hook) and at exit.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace skellan::ws::detail {

class ConnectionState;

class Worker {
 public:
  static Worker& instance();
  Worker();
  ~Worker();

  void watch(const std::shared_ptr<ConnectionState>& connection);
  // Joins the thread and forgets every watched connection. Fatal when called
  // on the worker thread itself.
  void shutdown();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::weak_ptr<ConnectionState>> watched_;  // guarded by mutex_
  std::thread thread_;                                   // guarded by mutex_
  bool stop_ = false;                                    // guarded by mutex_
};

}  // namespace skellan::ws::detail

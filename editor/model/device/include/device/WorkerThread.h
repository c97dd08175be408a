// The worker threads of download, revert and upload. A worker runs its work once on a thread
// of its own, sets its owner's event on every path (also when the work throws) and is joined
// before its object goes.
#pragma once

#include <string>
#include <thread>

class CDocBase;
class CProgressHandshake;

// What the upload worker calls: the main frame's upload body and its progress text.
class IUploadHost {
 public:
  virtual ~IUploadHost() = default;
  virtual bool OnStartUpload() = 0;
  virtual std::string GetProgressText() const = 0;
};

// A worker: runs its work once on a thread of its own. The destructor joins the thread.
class CWorkerThread {
 public:
  virtual ~CWorkerThread();
  CWorkerThread(const CWorkerThread&) = delete;
  CWorkerThread& operator=(const CWorkerThread&) = delete;

  void SetOwner(CProgressHandshake* owner) { m_pOwner = owner; }
  // Starts the thread; false when it could not be created.
  bool Start();
  // Waits for the thread to end (nothing when it never started).
  void Join();

 protected:
  CWorkerThread() = default;
  // The work, when both owner and target are set; its result goes to the owner's result flag
  // only for the upload.
  virtual bool HasTarget() const = 0;
  virtual void DoWork() = 0;
  // The message (string id) shown when the work throws.
  virtual unsigned FailureText() const = 0;
  CProgressHandshake* m_pOwner = nullptr;

 private:
  void Run();
  std::thread m_thread;
};

class CThreadDownload final : public CWorkerThread {
 public:
  ~CThreadDownload() override;
  void SetDocument(CDocBase* document) { m_pDocument = document; }
  void Download();

 private:
  bool HasTarget() const override { return m_pDocument != nullptr; }
  void DoWork() override { Download(); }
  unsigned FailureText() const override;
  CDocBase* m_pDocument = nullptr;
};

class CThreadRevert final : public CWorkerThread {
 public:
  ~CThreadRevert() override;
  void SetDocument(CDocBase* document) { m_pDocument = document; }
  void Revert();

 private:
  bool HasTarget() const override { return m_pDocument != nullptr; }
  void DoWork() override { Revert(); }
  unsigned FailureText() const override;
  CDocBase* m_pDocument = nullptr;
};

class CThreadUpload final : public CWorkerThread {
 public:
  ~CThreadUpload() override;
  void SetMainFrame(IUploadHost* mainFrame) { m_pMainFrame = mainFrame; }
  void Upload();

 private:
  bool HasTarget() const override { return m_pMainFrame != nullptr; }
  void DoWork() override { Upload(); }
  unsigned FailureText() const override;
  IUploadHost* m_pMainFrame = nullptr;
};

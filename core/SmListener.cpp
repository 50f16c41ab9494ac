// How a screen hears about resource-pack work, and the background tasks it owns.
#include "core/SmListener.h"

#include <algorithm>

#include "core/SmDownloadTask.h"
#include "core/SmLoading.h"

namespace {
// A snapshot, newest first, each held while it is called: a call may change the list.
template <class T>
std::vector<engine::RefPtr<T>> newestFirst(const std::vector<T*>& list) {
    std::vector<engine::RefPtr<T>> out(list.rbegin(), list.rend());
    return out;
}
}  // namespace

SmListener::~SmListener() {
    stopAllTask();
    // Whatever an abort left behind is let go now.
    for (SmLoading* t : loadingTasks) {
        // Someone else may still hold the task, so it must forget this listener before the
        // listener is gone.
        t->setListener(nullptr);
        t->release();
    }
    for (SmDownloadTask* t : downloadTasks) t->release();
}

SmLoading* SmListener::createLoadingTask() {
    auto* task = new SmLoading();  // the list takes the creation reference
    task->setListener(this);
    loadingTasks.push_back(task);
    return task;
}

void SmListener::removeLoadingTask(SmLoading* task) {
    auto it = std::find(loadingTasks.begin(), loadingTasks.end(), task);
    // A task no longer listed is ignored, so its reference is given up only once.
    if (it == loadingTasks.end()) return;
    loadingTasks.erase(it);
    if (task->getListener() == this) task->setListener(nullptr);
    // Not a plain release: SmLoading calls this from its own methods and is still running.
    task->autorelease();
}

void SmListener::addDownloadTask(SmDownloadTask* task) {
    // One entry per task keeps one retain matched by one removal.
    if (!task || std::find(downloadTasks.begin(), downloadTasks.end(), task) != downloadTasks.end()) return;
    task->retain();
    downloadTasks.push_back(task);
}

void SmListener::removeDownloadTask(SmDownloadTask* task) {
    auto it = std::find(downloadTasks.begin(), downloadTasks.end(), task);
    if (it == downloadTasks.end()) return;
    downloadTasks.erase(it);
    task->autorelease();
}

void SmListener::stopAllTask() {
    // Loading tasks take themselves off the list in abort(); download tasks are removed explicitly
    // below.
    for (auto& t : newestFirst(loadingTasks)) t->abort();
    for (auto& t : newestFirst(downloadTasks)) {
        t->abort();
        removeDownloadTask(t.get());
    }
}

void SmListener::onDataProgress(const std::string& name, int a, int b, int c, int d, int e) {
    for (auto& t : newestFirst(downloadTasks)) t->onDataProgress(name, a, b, c, d, e);
}

void SmListener::onDataSuccess() {
    for (auto& t : newestFirst(downloadTasks)) t->onDataSuccess();
}

void SmListener::onDataFailure(const std::string& text) {
    for (auto& t : newestFirst(downloadTasks)) t->onDataFailure(text);
}

void SmListener::onDataDownloaded(const std::string& name) {
    for (auto& t : newestFirst(downloadTasks)) t->onDataDownloaded(name);
}

// ApiClient's operations for progress uploads and the chapter flow
// (api/api_client.cpp holds the rest and the request path they share).
#include "api/api_client.h"

#include "api/api_client_send.h"

namespace kestrova::api {

namespace {
template <typename Request>
void FillProgress(Request& request, const ApiClient::ProgressInfo& progress) {
  ApiRequest::SetDramaId(request, progress.dramaId);
  ApiRequest::SetEpisodeId(request, progress.episodeId);
  ApiRequest::SetChapterId(request, progress.chapterId);
  ApiRequest::SetStoryId(request, progress.storyId);
  ApiRequest::SetCommandId(request, progress.commandId);
  ApiRequest::SetSaveSlot(request, progress.saveSlot);
  ApiRequest::SetData(request, progress.data);
}

template <typename Request>
void FillChapter(Request& request, int dramaId, int episodeId, int chapterId, int saveSlot) {
  ApiRequest::SetDramaId(request, dramaId);
  ApiRequest::SetEpisodeId(request, episodeId);
  ApiRequest::SetChapterId(request, chapterId);
  ApiRequest::SetSaveSlot(request, saveSlot);
}
}  // namespace

void ApiClient::SaveProgress(const ProgressInfo& progress, String nickname, float systemVolume, float appVolume,
                             OnResult<SaveProgressApi::Response> onResult, OnFailure onFailure,
                             std::function<void()> onSettled) {
  SaveProgressApi::Request request;
  FillProgress(request, progress);
  ApiRequest::SetNickname(request, std::move(nickname));
  ApiRequest::SetSystemVolume(request, systemVolume);
  ApiRequest::SetAppVolume(request, appVolume);
  SendRequest(FillHeaders(Names(SaveProgressApi::headerNames)), std::move(request), std::move(onResult),
              std::move(onFailure), std::move(onSettled));
}

void ApiClient::EndChapter(const ProgressInfo& progress, OnResult<EndChapterApi::Response> onResult,
                           OnFailure onFailure, std::function<void()> onSettled) {
  EndChapterApi::Request request;
  FillProgress(request, progress);
  SendRequest(FillHeaders(Names(EndChapterApi::headerNames)), std::move(request), std::move(onResult),
              std::move(onFailure), std::move(onSettled));
}

void ApiClient::StartChapter(int dramaId, int episodeId, int chapterId, int saveSlot,
                             OnResult<ChapterStartApi::Response> onResult, OnFailure onFailure) {
  ChapterStartApi::Request request;
  FillChapter(request, dramaId, episodeId, chapterId, saveSlot);
  SendRequest(FillHeaders(Names(ChapterStartApi::headerNames)), std::move(request), std::move(onResult),
              std::move(onFailure));
}

void ApiClient::RestartChapter(int dramaId, int episodeId, int chapterId, int saveSlot,
                               OnResult<Api050009::Response> onResult, OnFailure onFailure) {
  Api050009::Request request;
  FillChapter(request, dramaId, episodeId, chapterId, saveSlot);
  SendRequest(FillHeaders(Names(Api050009::headerNames)), std::move(request), std::move(onResult),
              std::move(onFailure));
}

void ApiClient::RestartEpisode(int dramaId, int episodeId, int saveSlot, OnResult<RestartEpisodeApi::Response> onResult,
                               OnFailure onFailure) {
  RestartEpisodeApi::Request request;
  ApiRequest::SetDramaId(request, dramaId);
  ApiRequest::SetEpisodeId(request, episodeId);
  ApiRequest::SetSaveSlot(request, saveSlot);
  SendRequest(FillHeaders(Names(RestartEpisodeApi::headerNames)), std::move(request), std::move(onResult),
              std::move(onFailure));
}

void ApiClient::Request050008(int dramaId, int episodeId, int chapterId, int saveSlot,
                              OnResult<Api050008::Response> onResult, OnFailure onFailure) {
  Api050008::Request request;
  FillChapter(request, dramaId, episodeId, chapterId, saveSlot);
  SendRequest(FillHeaders(Names(Api050008::headerNames)), std::move(request), std::move(onResult),
              std::move(onFailure));
}

}  // namespace kestrova::api

part 'auth.g.dart';

class AuthGroup {
const AuthGroup(this._dio
, {
required this.token,
}
);

final fw_dio.Dio _dio;
final String token;

Future<Session> login({
required Credentials loginRequestBody,
}
) async {
final _queryParams = <String, dynamic>{
};

final _headers = <String, dynamic>{
'Authorization': token,
'X-Client': 'app',
};
_headers.removeWhere((k, v) => v == null);

final _result = await _dio.fetch<Map<String, dynamic>>(fw_dio.RequestOptions(
baseUrl: 'https://api.example.com/login',
method: 'POST',
contentType: 'application/json',
headers: _headers,
queryParameters: _queryParams,
data: loginRequestBody,
));
return Session.fromJson(_result.data!);
}

Future<Stream<Event>> watchEvents(
{
required String userId,
}
) async {
final _queryParams = <String, dynamic>{
};

final _headers = <String, dynamic>{
'Authorization': token,
};
_headers.removeWhere((k, v) => v == null);

final _result = await _dio.fetch<fw_dio.ResponseBody>(fw_dio.RequestOptions(
baseUrl: 'https://api.example.com/users/$userId/events',
method: 'GET',
responseType: fw_dio.ResponseType.stream,
headers: _headers,
queryParameters: _queryParams,
));
final _uint8Transformer = StreamTransformer<Uint8List, List<int>>.fromHandlers(handleData: (data, sink) => sink.add(List<int>.from(data)));
return _result.data!.stream.transform(_uint8Transformer).transform(const Utf8Decoder()).transform(const LineSplitter()).map((data) => Event.fromJson(json.decode(data) as Map<String, dynamic>));
}

}

@riverpod
Future<Session> login(Ref ref,{
required Credentials loginRequestBody,
required String token,
}
) async {

final dio = ref.read(dioProvider);

return AuthGroup(dio,token: token,)
.login(loginRequestBody: loginRequestBody,);
}

@riverpod
Future<Stream<Event>> watchEvents(Ref ref,
{
required String userId,
required String token,
}
) async {

final dio = ref.read(dioProvider);

return AuthGroup(dio,token: token,)
.watchEvents(userId: userId,);
}


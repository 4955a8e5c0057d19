// Leading comment.
@riverpod
Future<List<User>> users(Ref ref, { // the named ones
  required String id, /* inline */
  int? page, // last
}) async {

  final list = (await ref.read(dioProvider).get('/u')).data!.map((e) => User.fromJson(e)).where((u) => u.active).toList();
  final m = <String, dynamic>{'a': [1, 2,], 'b': {'c': () {
    return 1; // inside a literal
  }}};
  x += y ?? z; a ??= b; c = d == e ? f : g;
  return list; // trailing
}
enum Kind { one, two }

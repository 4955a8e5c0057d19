Future<Map<String, dynamic>> fetchUser(String id, {Map<String, String>? headers}) async {
  final response = await http.get(Uri.parse('https://api.example.com/users/$id?fields=name,email&expand=${Uri.encodeComponent('teams')}'), headers: {'Accept': 'application/json', ...?headers});
  if (response.statusCode != 200) throw Exception('Failed: ${response.statusCode}');
  return (jsonDecode(response.body) as Map).cast<String, dynamic>();
}

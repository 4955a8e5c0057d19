import 'package:flutter/material.dart';

class HomePage extends StatelessWidget {
  const HomePage({super.key, required this.title, this.count = 0});
  final String title;
  final int count;
  @override
  Widget build(BuildContext context) {
    return Scaffold(appBar: AppBar(title: Text(title, style: const TextStyle(fontSize: 20, fontWeight: FontWeight.w600))), body: Column(crossAxisAlignment: CrossAxisAlignment.start, children: [for (var i = 0; i < count; i++) ListTile(title: Text('Item $i'), onTap: () async { await Navigator.of(context).pushNamed('/detail', arguments: {'index': i}); }), if (count == 0) const Center(child: Text('Nothing here'))]));
  }
}

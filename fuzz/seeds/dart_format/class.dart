      import 'a.dart';


      class A {
const A({required this.x,
});   


final s = '''
  kept   

 as is''';
void f() {
// note
if (x) {
g(
1,
);
}
}
}
      
